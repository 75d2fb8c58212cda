#include "bignum/real.h"

#include <algorithm>
#include <limits>

#include "bignum/big_integer.h"

namespace formulon::bignum {

namespace {

// The bits beyond the cut's digits in the first round: enough that a value is undecided only
// about once in ten million, as cheap as the cut's own bits.
constexpr mpfr_prec_t FirstGuardBits = 32;

// A magnitude cut to a text of room characters: its integer digits and the decimals that fit.
struct Truncated {
  BigInteger digits;
  long integerDigits = 0;  // those written, "0" of a magnitude below 1 counted where it is shown
  long decimals = 0;

  bool operator==(const Truncated& other) const {
    return digits == other.digits && integerDigits == other.integerDigits &&
           decimals == other.decimals;
  }
};

// The cut of a magnitude rounded in the given direction, so that the cut of the lower end of a
// range lies at or below that of every value in it, and that of the upper end at or above.
Truncated cutOf(mpfr_srcptr magnitude, long room, BelowOne form, mpfr_rnd_t direction) {
  Truncated cut;
  mpfr_get_z(cut.digits.get(), magnitude, MPFR_RNDZ);
  cut.integerDigits = digitCount(cut.digits);
  if (cut.integerDigits == 0 && form == BelowOne::ZeroFirst) cut.integerDigits = 1;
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
// digits, the point and the decimals.
Text written(bool negative, const Truncated& cut) {
  Text text = negative ? "-" : "";
  if (cut.decimals < 0) return text + cut.digits.text(ZeroText::Digit);
  Text digits = cut.digits.text(ZeroText::Empty);
  const long width = cut.integerDigits + cut.decimals;
  if (static_cast<long>(digits.size()) < width)
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  std::size_t integerDigits = static_cast<std::size_t>(cut.integerDigits);
  return text + digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
}

constexpr mpfr_prec_t Unlimited = std::numeric_limits<mpfr_prec_t>::max();

// Where the rounds of one approximation stand: the guard bits of the next round, and the most
// bits a round may work at here.
struct Rounds {
  mpfr_prec_t guard = FirstGuardBits;
  mpfr_prec_t mostBits = Unlimited;
};

enum class RoundsEnd { Written, Stopped, TooLong };

// Aside nothing stops the rounds but the end of the child.
bool neverStopped() {
  return false;
}

RoundsEnd runRounds(const ValueToCut& value, const std::function<bool()>& stopped, Rounds& rounds,
                    Text& text) {
  for (;; rounds.guard *= 2) {
    const mpfr_prec_t bits = bitsForDigits(value.digits) + rounds.guard;
    if (bits + value.extraBits > rounds.mostBits) return RoundsEnd::TooLong;
    Real approximation(bits);
    const bool approximated = value.approximate(bits, approximation);
    if (stopped()) return RoundsEnd::Stopped;
    if (!approximated || !mpfr_number_p(approximation.get())) continue;
    Real error(bits);
    mpfr_abs(error.get(), approximation.get(), MPFR_RNDU);
    mpfr_mul_2si(error.get(), error.get(), ApproximationErrorBits - bits, MPFR_RNDU);
    Real low(bits);
    Real high(bits);
    mpfr_sub(low.get(), approximation.get(), error.get(), MPFR_RNDD);
    mpfr_add(high.get(), approximation.get(), error.get(), MPFR_RNDU);
    if (value.cut(low, high, text)) return RoundsEnd::Written;
  }
}

// A bound on the characters a cut writes: its digits, and the digits of a power of ten that the
// extra bits can hold, with room for the signs, points and marks around them.
std::size_t longestText(const ValueToCut& value) {
  return static_cast<std::size_t>(value.digits + value.extraBits) + 64;
}

}  // namespace

mpfr_prec_t bitsForDigits(long digits) {
  // log2(10) = 3.32193, rounded up.
  return static_cast<mpfr_prec_t>(digits) * 3322 / 1000 + 2;
}

bool cutText(const Real& low, const Real& high, long length, BelowOne form, Text& text) {
  int sign = mpfr_sgn(low.get());
  if (mpfr_sgn(high.get()) != sign) return false;
  if (sign == 0 && !(mpfr_zero_p(low.get()) && mpfr_zero_p(high.get()))) return false;
  bool negative = sign < 0;
  long room = length - (negative ? 1 : 0);
  // The magnitudes from the one nearer to zero to the one farther away.
  const Real* nearer = negative ? &high : &low;
  const Real* farther = negative ? &low : &high;
  Real nearMagnitude(nearer->bits());
  Real farMagnitude(farther->bits());
  mpfr_abs(nearMagnitude.get(), nearer->get(), MPFR_RNDN);
  mpfr_abs(farMagnitude.get(), farther->get(), MPFR_RNDN);
  Truncated lower = cutOf(nearMagnitude.get(), room, form, MPFR_RNDD);
  Truncated upper = cutOf(farMagnitude.get(), room, form, MPFR_RNDU);
  if (!(lower == upper)) return false;
  text = written(negative, lower);
  return true;
}

Text exactText(std::string_view value, long length, BelowOne form) {
  Text text(value);
  const std::size_t digitsFrom = !text.empty() && text[0] == '-' ? 1 : 0;
  if (text.find('.') == Text::npos) text += '.';
  if (form == BelowOne::PointFirst && text.compare(digitsFrom, 2, "0.") == 0)
    text.erase(digitsFrom, 1);
  const auto size = static_cast<std::size_t>(std::max(length, 0L));
  text.resize(size, '0');
  return text;
}

void setDecimal(Real& r, const Decimal& x) {
  mpfr_set_z(r.get(), x.magnitude.get(), MPFR_RNDN);
  if (x.decimals > 0) mpfr_div_z(r.get(), r.get(), powerOfTen(x.decimals).get(), MPFR_RNDN);
  if (x.negative()) mpfr_neg(r.get(), r.get(), MPFR_RNDN);
}

double toDouble(const Decimal& x) {
  Real value(64);
  setDecimal(value, x);
  return mpfr_get_d(value.get(), MPFR_RNDN);
}

Cut charactersCut(long length, BelowOne form) {
  return [length, form](const Real& low, const Real& high, Text& text) {
    return cutText(low, high, length, form, text);
  };
}

bool cutApproximation(long digits, const Approximation& approximate, const Cut& cut,
                      const std::function<bool()>& stopped, Text& text) {
  Rounds rounds;
  return runRounds({digits, approximate, cut}, stopped, rounds, text) == RoundsEnd::Written;
}

bool cutApproximation(BigContext& context, const ValueToCut& value,
                      const std::function<bool()>& stoppedHere,
                      const std::function<bool()>& stoppedAside, Text& text) {
  Rounds rounds;
  if (context.hooks.runAside) rounds.mostBits = LongestRoundHere;
  switch (runRounds(value, stoppedHere, rounds, text)) {
    case RoundsEnd::Written:
      return true;
    case RoundsEnd::Stopped:
      return false;
    case RoundsEnd::TooLong:
      break;
  }
  const auto aside = [&value, rounds]() mutable {
    rounds.mostBits = Unlimited;
    Text written;
    runRounds(value, neverStopped, rounds, written);
    return written;
  };
  switch (context.hooks.runAside(aside, stoppedAside, longestText(value), text)) {
    case platform::Aside::Answered:
      return true;
    case platform::Aside::Stopped:
      return false;
    case platform::Aside::NotRun:
      break;
  }
  rounds.mostBits = Unlimited;
  return runRounds(value, stoppedHere, rounds, text) == RoundsEnd::Written;
}

}  // namespace formulon::bignum
