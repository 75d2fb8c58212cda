#include "bignum/real.h"

#include <algorithm>

#include "bignum/big_integer.h"
#include "bignum/decimal.h"

namespace formulon::bignum {

namespace {

// A magnitude cut to a text of room characters: its integer digits and the decimals that fit.
struct Cut {
  BigInteger digits;
  long integerDigits = 0;
  long decimals = 0;

  bool operator==(const Cut& other) const {
    return digits == other.digits && integerDigits == other.integerDigits &&
           decimals == other.decimals;
  }
};

// The cut of a magnitude rounded in the given direction, so that the cut of the lower end of a
// range lies at or below that of every value in it, and that of the upper end at or above.
Cut cutOf(mpfr_srcptr magnitude, long room, mpfr_rnd_t direction) {
  Cut cut;
  mpfr_get_z(cut.digits.get(), magnitude, MPFR_RNDZ);
  cut.integerDigits = digitCount(cut.digits);
  cut.decimals = room - cut.integerDigits - 1;
  if (cut.decimals < 0) {
    // The cut falls among the integer digits: no point.
    cut.digits = cut.digits / powerOfTen(cut.integerDigits - std::min(room, cut.integerDigits));
    return cut;
  }
  Real scaled(mpfr_get_prec(magnitude) + 64);
  BigInteger scale = powerOfTen(cut.decimals);
  mpfr_mul_z(scaled.get(), magnitude, scale.get(), direction);
  mpfr_get_z(cut.digits.get(), scaled.get(), MPFR_RNDD);
  return cut;
}

// Without room for the point the text is the leading integer digits; otherwise the integer
// digits, the point and the decimals, a value below 1 showing none before the point.
Text written(bool negative, const Cut& cut) {
  Text digits = cut.digits.text(ZeroText::Empty);
  Text text = negative ? "-" : "";
  if (cut.decimals < 0) return text + digits;
  std::size_t width = static_cast<std::size_t>(cut.integerDigits + cut.decimals);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  std::size_t integerDigits = static_cast<std::size_t>(cut.integerDigits);
  return text + digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
}

}  // namespace

mpfr_prec_t bitsForDigits(long digits) {
  // log2(10) = 3.32193, rounded up.
  return static_cast<mpfr_prec_t>(digits) * 3322 / 1000 + 2;
}

bool cutText(const Real& low, const Real& high, long length, Text& text) {
  int sign = mpfr_sgn(low.get());
  if (sign == 0 || mpfr_sgn(high.get()) != sign) return false;
  bool negative = sign < 0;
  long room = length - (negative ? 1 : 0);
  // The magnitudes from the one nearer to zero to the one farther away.
  const Real* nearer = negative ? &high : &low;
  const Real* farther = negative ? &low : &high;
  Real nearMagnitude(mpfr_get_prec(nearer->get()));
  Real farMagnitude(mpfr_get_prec(farther->get()));
  mpfr_abs(nearMagnitude.get(), nearer->get(), MPFR_RNDN);
  mpfr_abs(farMagnitude.get(), farther->get(), MPFR_RNDN);
  Cut lower = cutOf(nearMagnitude.get(), room, MPFR_RNDD);
  Cut upper = cutOf(farMagnitude.get(), room, MPFR_RNDU);
  if (!(lower == upper)) return false;
  text = written(negative, lower);
  return true;
}

}  // namespace formulon::bignum
