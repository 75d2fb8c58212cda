#include "bignum/ln_exp.h"

#include <algorithm>
#include <cmath>

#include "bignum/decimal.h"
#include "bignum/digits.h"
#include "bignum/function_steps.h"

namespace formulon::bignum {

namespace {

constexpr long ShortestLn = 16;
constexpr long ShortestExp = 20;
constexpr double WrittenOutLimit = 150;
constexpr long ExponentRoom = 5;

// The binary exponent of x, or 0 for a magnitude below 1: the bits its integer part needs.
long integerBits(const Real& x) {
  return mpfr_zero_p(x.get()) ? 0 : std::max(0L, static_cast<long>(mpfr_get_exp(x.get())));
}

long integerBits(const Decimal& x) {
  Real estimate(64);
  setDecimal(estimate, x);
  return integerBits(estimate) + 1;
}

constexpr mpfr_prec_t LnArgumentGuardBits = 4;

// ln x for x > 0: log1p(x - 1) near 1, where x - 1 is taken exactly, so that a logarithm near
// zero keeps its relative precision; log x elsewhere. The argument is read with a relative error
// of at most 4 * 2^-(bits + 4): log turns it into an absolute error as large, which is at most
// 2^-bits relative where |ln x| >= ln 2, and log1p into a relative error at most 1.45 times as
// large on 0.5..2. With the rounding of the result: below 2 * 2^-bits.
void approximateLn(BigContext& context, const Decimal& x, bool nearOne, Real& value) {
  Real argument(value.bits() + LnArgumentGuardBits);
  if (nearOne) {
    setDecimal(argument, subtract(context, x, decimalOf("1")));
    mpfr_log1p(value.get(), argument.get(), MPFR_RNDN);
  } else {
    setDecimal(argument, x);
    mpfr_log(value.get(), argument.get(), MPFR_RNDN);
  }
}

bool nearOne(BigContext& context, const Decimal& x) {
  return compare(context, x, "0.5") >= 0 && compare(context, x, "2") <= 0;
}

void lnOf(BigContext& context, const Text& value, Text& result, F1Watch& f1) {
  if (memoryShort(context)) return;
  const Text x = cleanNumber(context, value + ".0");
  const Decimal argument = decimalOf(x);
  if (!argument.positive()) {
    result = "error";
    beep(context);
    return;
  }
  const long length = std::max(ShortestLn, 2 + static_cast<long>(x.size()));
  if (compare(context, argument, "1") == 0) {
    result = exactText("0", length, BelowOne::PointFirst);
    return;
  }
  const bool near = nearOne(context, argument);
  const auto approximate = [&](mpfr_prec_t, Real& y) {
    approximateLn(context, argument, near, y);
    return true;
  };
  const auto stopped = [&f1] { return f1.pressedNow(); };
  const ValueToCut ln{length, approximate, charactersCut(length, BelowOne::PointFirst),
                      LnArgumentGuardBits};
  cutApproximation(context, ln, stopped, stopped, result);
}

constexpr mpfr_prec_t ExpArgumentGuardBits = 4;

// e^x written out: x is read with 4 + (its integer bits) bits more, so that its absolute error
// stays below 2^-(bits + 2); with the rounding of the result, below 2 * 2^-bits relative.
void approximateExp(const Decimal& x, long xBits, Real& value) {
  Real argument(value.bits() + xBits + ExpArgumentGuardBits);
  setDecimal(argument, x);
  mpfr_exp(value.get(), argument.get(), MPFR_RNDN);
}

// The mantissa of e^x as mantissaOfPower asks: x read to 4 units of the last place.
bool approximateReducedExp(const Decimal& x, long xBits, Real& value, BigInteger& exponent) {
  Real argument(value.bits() + xBits + ExponentGuardBits);
  setDecimal(argument, x);
  return mantissaOfPower(argument, value, exponent);
}

void expOf(BigContext& context, const Text& value, Text& result, F1Watch& f1) {
  if (memoryShort(context)) return;
  const Text x = cleanNumber(context, value + ".0");
  const long length = std::max(ShortestExp, static_cast<long>(x.size()));
  const Decimal argument = decimalOf(x);
  if (argument.isZero()) {
    result = exactText("1", length, BelowOne::PointFirst);
    return;
  }
  const long xBits = integerBits(argument);
  Real v(64);
  setDecimal(v, argument);
  const bool reduced = writtenWithExponent(mpfr_get_d(v.get(), MPFR_RNDN), length);
  BigInteger exponent;
  const auto approximate = [&](mpfr_prec_t, Real& y) {
    if (reduced) return approximateReducedExp(argument, xBits, y, exponent);
    approximateExp(argument, xBits, y);
    return true;
  };
  // The power of ten, which the mantissa's round has just found, follows the mantissa.
  const auto cut = [&](const Real& low, const Real& high, Text& text) {
    if (!cutText(low, high, length, BelowOne::PointFirst, text)) return false;
    if (reduced) {
      Text digits = BigInteger(abs(exponent)).text(ZeroText::Digit);
      text += exponentMark(sgn(exponent) < 0 ? "-" + digits : digits);
    }
    return true;
  };
  const auto stopped = [&f1] { return f1.pressedNow(); };
  const mpfr_prec_t extraBits = xBits + (reduced ? ExponentGuardBits : ExpArgumentGuardBits);
  Text text;
  if (!cutApproximation(context, {length, approximate, cut, extraBits}, stopped, stopped, text)) {
    return;
  }
  result = text;
}

using Calculation = void (*)(BigContext&, const Text&, Text&, F1Watch&);

// Runs a calculation that returns early once F1 has been pressed, then writes
// "'Calculation was interrupted" if it was.
void watched(Calculation calculation, BigContext& context, const Text& value, Text& result,
             OnF1 onF1) {
  F1Watch f1(context, onF1 == OnF1::Ends);
  calculation(context, value, result, f1);
  if (f1.pressed()) result = CalculationInterrupted;
}

}  // namespace

bool writtenWithExponent(double v, long length) {
  return std::fabs(v) > WrittenOutLimit ||
         std::fabs(v) / std::log(10.0) > static_cast<double>(length - ExponentRoom);
}

bool mantissaOfPower(const Real& t, Real& mantissa, BigInteger& exponent) {
  // With E the integer bits of t and p its precision: t itself, ln 10 times the exponent, and
  // the roundings of that product and of the difference r = t - exponent * ln 10 each err by at
  // most 2^(E + 2 - p), so r errs by less than 2^(E + 4 - p), below 2^-(b + 2) for a mantissa of
  // b bits; e^r adds its rounding. r must lie twice that far inside 0..ln 10 to tell the power.
  const mpfr_prec_t precision = t.bits();
  const long e = integerBits(t);
  Real ln10(precision);
  mpfr_log_ui(ln10.get(), 10, MPFR_RNDN);
  Real r(precision);
  mpfr_div(r.get(), t.get(), ln10.get(), MPFR_RNDN);
  mpfr_get_z(exponent.get(), r.get(), MPFR_RNDD);
  mpfr_mul_z(r.get(), ln10.get(), exponent.get(), MPFR_RNDN);
  mpfr_sub(r.get(), t.get(), r.get(), MPFR_RNDN);
  Real slack(precision);
  mpfr_set_ui_2exp(slack.get(), 1, e + 5 - precision, MPFR_RNDN);
  mpfr_sub(ln10.get(), ln10.get(), slack.get(), MPFR_RNDD);
  if (mpfr_cmp(r.get(), slack.get()) <= 0 || mpfr_cmp(r.get(), ln10.get()) >= 0) return false;
  mpfr_exp(mantissa.get(), r.get(), MPFR_RNDN);
  return true;
}

Text exponentMark(const Text& exponent) {
  if (!exponent.empty() && exponent[0] == '-') return "E-" + exponent.substr(1);
  return "E+" + exponent;
}

void bigLn(BigContext& context, const Text& value, Text& result, OnF1 onF1) {
  watched(lnOf, context, value, result, onF1);
}

void bigExp(BigContext& context, const Text& value, Text& result, OnF1 onF1) {
  watched(expOf, context, value, result, onF1);
}

}  // namespace formulon::bignum
