#include "bignum/ln_exp.h"

#include "bignum/decimal.h"
#include "bignum/ln_exp_steps.h"
#include "bignum/real.h"

namespace formulon::bignum {

namespace {

// The answers of the steps are their sums cut to P characters, and those sums lie within about
// a ten-thousandth of a unit of their last character of the true value: their cuts keep five
// characters or more beyond it, and in trials with a margin of 10^-9 units fewer than one answer
// in four thousand differed from the true value's cut. So where every value within a hundredth
// of a unit of the true value has the same first P characters, those are the steps' answer.
// MPFR computes the true value with GuardDigits more digits; the steps run only where the margin
// leaves the cut undecided (about one argument in fifty, and exact values such as ln 1). The
// steps' ln 10 of the reduction, which may be the cut of a longer one computed earlier, is
// decided the same way.
constexpr long MarginDigits = 2;
constexpr long GuardDigits = 12;

// The steps' ln 10 for the reduction of e^x at precision P: bigLn of 10 written with 20 + P
// zeros, which has P + 25 characters.
constexpr long Ln10Extra = 25;

// A number as MPFR reads it: digits with a point and at most a leading minus sign. A minus sign
// further on makes the engine read the text from there, which the steps take care of.
bool plainNumber(const Text& x) {
  return x.find('-', 1) == Text::npos;
}

// The first length characters of the clean text of the value, if every value within the margin
// shares them.
bool decidedCut(const Real& value, long length, Text& text) {
  mpfr_prec_t bits = mpfr_get_prec(value.get());
  BigInteger integer;
  mpfr_get_z(integer.get(), value.get(), MPFR_RNDZ);
  long decimals = length - (mpfr_sgn(value.get()) < 0 ? 1 : 0) - digitCount(abs(integer)) - 1;
  if (decimals < 0) return false;
  Real margin(bits);
  mpfr_ui_pow_ui(margin.get(), 10, static_cast<unsigned long>(decimals + MarginDigits), MPFR_RNDD);
  mpfr_ui_div(margin.get(), 1, margin.get(), MPFR_RNDU);
  Real low(bits);
  Real high(bits);
  mpfr_sub(low.get(), value.get(), margin.get(), MPFR_RNDD);
  mpfr_add(high.get(), value.get(), margin.get(), MPFR_RNDU);
  return cutText(low, high, length, text);
}

// A number text read into MPFR; the text is a clean number without a minus sign after its start.
void readReal(const Text& number, Real& value) {
  mpfr_set_str(value.get(), number.c_str(), 10, MPFR_RNDN);
}

// The value of a fixed-point number.
void readReal(const Decimal& number, Real& value) {
  mpfr_set_z(value.get(), number.magnitude.get(), MPFR_RNDN);
  mpfr_div_z(value.get(), value.get(), powerOfTen(number.decimals).get(), MPFR_RNDN);
  if (number.negative()) mpfr_neg(value.get(), value.get(), MPFR_RNDN);
}

bool lnByMpfr(const LnArgument& argument, Text& result) {
  if (!plainNumber(argument.x)) return false;
  const long length = argument.precision;
  Real x(bitsForDigits(length + GuardDigits));
  Real ln(bitsForDigits(length + GuardDigits));
  readReal(argument.x, x);
  mpfr_log(ln.get(), x.get(), MPFR_RNDN);
  return decidedCut(ln, length, result);
}

// The text of the steps' ln 10 for the reduction at this precision.
bool reductionLn10(int precision, Text& ln10) {
  const long length = precision + Ln10Extra;
  Real ten(bitsForDigits(length + GuardDigits));
  mpfr_set_ui(ten.get(), 10, MPFR_RNDN);
  mpfr_log(ten.get(), ten.get(), MPFR_RNDN);
  return decidedCut(ten, length, ln10);
}

// e^x, reduced as the steps reduce it where they write a decimal exponent.
bool expByMpfr(BigContext& context, const ExpArgument& argument, Text& result) {
  if (!plainNumber(argument.x)) return false;
  const long length = argument.precision;
  Text exponent;
  // Three more digits for an argument of up to 150, which the steps do not reduce.
  Real x(bitsForDigits(length + GuardDigits + 3));
  if (needsReduction(argument.value, argument.precision)) {
    Text ln10;
    if (!reductionLn10(argument.precision, ln10)) return false;
    Decimal tens;
    Decimal rest;
    splitByTens(context, decimalOf(argument.x), decimalOf(ln10), tens, rest);
    exponent = textOf(tens);
    readReal(rest, x);
  } else {
    readReal(argument.x, x);
  }
  Real power(bitsForDigits(length + GuardDigits));
  mpfr_exp(power.get(), x.get(), MPFR_RNDN);
  if (!decidedCut(power, length, result)) return false;
  if (!exponent.empty()) result += exponentMark(exponent);
  return true;
}

void lnOf(BigContext& context, Text& value, Text& result, const F1Watch& f1) {
  LnArgument argument;
  if (!readLnArgument(context, value, result, argument)) return;
  if (!lnByMpfr(argument, result)) lnSteps(context, argument, result, f1);
}

void expOf(BigContext& context, Text& value, Text& result, const F1Watch& f1) {
  ExpArgument argument;
  if (!readExpArgument(context, value, argument)) return;
  if (!expByMpfr(context, argument, result)) expSteps(context, argument, value, result, f1);
}

}  // namespace

void bigLn(BigContext& context, Text& value, Text& result, OnF1 onF1) {
  watched(lnOf, context, value, result, onF1);
}

void bigExp(BigContext& context, Text& value, Text& result, OnF1 onF1) {
  watched(expOf, context, value, result, onF1);
}

}  // namespace formulon::bignum
