#include "bignum/ln_exp_steps.h"

#include <cmath>

#include "bignum/decimal.h"
#include "bignum/digits.h"
#include "bignum/function_steps.h"

namespace formulon::bignum {

namespace {

// Fifteen square roots bring a scaled argument within about 7e-5 of 1; 65536 = 2 * 2^15 undoes
// them together with the factor 2 of ln x = 2 artanh((x - 1) / (x + 1)).
constexpr int RootCount = 15;
const Text RootFactor = "65536";
// The evaluator holds every value between these magnitudes, so a value at one of them no longer
// tells how large the number is.
constexpr double EvaluatorFloor = 1e-99;
constexpr double EvaluatorCeiling = 9.999999999999998e199;
const Text CalculationInterrupted = "'Calculation was interrupted";

void lnOf(BigContext& context, Text& value, Text& result, const F1Watch& f1);

bool atEvaluatorLimit(double v) {
  return std::fabs(v) <= EvaluatorFloor || std::fabs(v) >= EvaluatorCeiling;
}

// A positive argument: its value lies above the floor, or the evaluator held a tiny positive
// number at the floor (zero is held there too, so the digits decide).
bool positiveArgument(double v, const Text& x) {
  return v > EvaluatorFloor || (v > 0 && hasNonzeroDigit(x));
}

int decimalExponent(double v, const Text& x) {
  if (atEvaluatorLimit(v)) return static_cast<int>(leadingExponent(x));
  return static_cast<int>(std::floor(std::log10(v)));
}

// The factor that brings a number with decimal exponent e into 1..10.
Text scaleFactor(int e) {
  if (e < 0) return "1" + zeros(-e) + ".0";
  return "0." + zeros(e - 1) + "1";
}

// Makes sure ln10Text holds at least precision characters; false when the nested call could not
// run for lack of memory or was ended by F1.
bool ensureLn10(BigContext& context, int precision, const F1Watch& f1) {
  BigCaches& caches = context.caches;
  if (static_cast<int>(caches.ln10Text.size()) >= precision) return true;
  caches.ln10Busy = true;
  Text ten = "10.000" + zeros(10 + precision);
  Text computed;
  lnOf(context, ten, computed, f1);
  caches.ln10Busy = false;
  if (computed.empty() || f1.pressed()) return false;
  caches.ln10Text = computed;
  return true;
}

// x's 32768th root, in place; false when F1 ended it.
bool takeRoots(BigContext& context, Text& x, const F1Watch& f1) {
  for (int i = 0; i < RootCount; ++i) {
    x = squareRoot(context, x);
    if (f1.pressed()) return false;
  }
  return true;
}

// The series stops once a term holds more than precision characters "0" or ".".
bool negligibleTerm(const Text& term, int precision) {
  int count = 0;
  for (char c : term) {
    if (c == '0' || c == '.') ++count;
    if (count > precision) return true;
  }
  return false;
}

// artanh y = y + y^3/3 + y^5/5 + ... for y = (x - 1) / (x + 1); runs until its own test ends it
// or F1 does (then false).
bool artanhSeries(BigContext& context, const Text& x, int precision, const F1Watch& f1, Text& sum) {
  Text y = divide(context, subtract(context, x, "1"), add(context, "1", x));
  Text y2 = multiply(context, y, y);
  y = firstChars(y, precision + 15);
  sum = y;
  for (long long k = 3;; k += 2) {
    if (f1.pressed()) return false;
    y = firstChars(multiply(context, y, y2), precision + 15);
    Text term = divide(context, y, integerText(k));
    sum = add(context, sum, term);
    if (negligibleTerm(term, precision)) return true;
  }
}

// Removes zeros between a minus sign and the point, then keeps precision characters.
Text finishLn(BigContext& context, Text sum, int precision) {
  if (!sum.empty() && sum[0] == '-') sum = "-" + cleanNumber(context, sum.substr(1));
  return firstChars(cleanNumber(context, sum), precision);
}

// Splits x into a decimal exponent and a rest below ln 10 (computed first, which fails for short
// memory or F1). The exponent is left as signed decimal text.
bool reduceArgument(BigContext& context, Text& x, int precision, const F1Watch& f1,
                    Text& exponent) {
  Text ln10;
  Text ten = "10." + zeros(20 + precision);
  lnOf(context, ten, ln10, f1);
  if (ln10.empty() || f1.pressed()) return false;
  Decimal tens;
  Decimal rest;
  splitByTens(context, decimalOf(x), decimalOf(ln10), tens, rest);
  exponent = textOf(tens);
  x = textOf(rest);
  return true;
}

// Position (1-based) of the first character of t that is not "0", "+", "-" or ".", counted in
// the clean form of its magnitude: cleaning keeps the zero after a minus sign, and "-0.001" must
// weigh as much as ".001". A text of zeros has none and counts as beyond every position.
std::size_t firstSignificantPosition(BigContext& context, const Text& t) {
  const Text magnitude = !t.empty() && t[0] == '-' ? cleanNumber(context, t.substr(1)) : t;
  std::size_t at = magnitude.find_first_not_of("0+-.");
  return at == Text::npos ? Text::npos : at + 1;
}

// e^d = 1 + d + d^2/2! + ... for the tiny error d of the start value; runs until a term has no
// digit within the first precision characters, or until F1 (then false).
bool expSeries(BigContext& context, const Text& d, int precision, const F1Watch& f1, Text& sum) {
  Text term = d;
  sum = add(context, "1", d);
  for (long long k = 2;; ++k) {
    if (f1.pressed()) return false;
    term = firstChars(cleanNumber(context, multiply(context, d, term)), precision + 15);
    std::size_t significant = firstSignificantPosition(context, term);
    if (significant == Text::npos || significant > static_cast<std::size_t>(precision)) {
      return true;
    }
    term = divide(context, term, integerText(k));
    sum = add(context, sum, term);
  }
}

// The steps below return early once F1 has been pressed; the caller then writes the result.
void lnOf(BigContext& context, Text& value, Text& result, const F1Watch& f1) {
  LnArgument argument;
  if (readLnArgument(context, value, result, argument)) lnSteps(context, argument, result, f1);
}

void expOf(BigContext& context, Text& value, Text& result, const F1Watch& f1) {
  ExpArgument argument;
  if (readExpArgument(context, value, argument)) expSteps(context, argument, value, result, f1);
}

}  // namespace

bool readLnArgument(BigContext& context, Text& value, Text& result, LnArgument& argument) {
  if (memoryShort(context)) return false;
  Text x = cleanNumber(context, value + ".0");
  double v = evaluatedValue(context, x);
  if (!positiveArgument(v, x)) {
    result = "error";
    beep(context);
    return false;
  }
  argument.exponent = decimalExponent(v, x);
  argument.precision = 2 + static_cast<int>(x.size());
  if (argument.precision < 16) {
    argument.precision = 16;
    x += zeros(15);
  }
  argument.x = cleanNumber(context, x + "00000000");
  return true;
}

void lnSteps(BigContext& context, const LnArgument& argument, Text& result, const F1Watch& f1) {
  const int precision = argument.precision;
  const int e = argument.exponent;
  Text x = argument.x;
  bool scaled = e != 0 && !context.caches.ln10Busy;
  if (scaled) {
    x = multiply(context, x, scaleFactor(e));
    if (!ensureLn10(context, precision, f1)) return;
  }
  Text sum;
  if (!takeRoots(context, x, f1) || !artanhSeries(context, x, precision, f1, sum)) return;
  sum = multiply(context, sum, RootFactor);
  if (scaled) {
    Text ln10 = firstChars(context.caches.ln10Text, precision + 5);
    sum = add(context, sum, multiply(context, ln10, integerText(e)));
  }
  result = finishLn(context, sum, precision);
}

bool readExpArgument(BigContext& context, Text& value, ExpArgument& argument) {
  if (memoryShort(context)) return false;
  Text x = cleanNumber(context, value + ".0");
  argument.precision = static_cast<int>(x.size());
  argument.value = evaluatedValue(context, x);
  if (argument.precision < 20) {
    argument.precision = 20;
    x += zeros(20);
  }
  argument.x = cleanNumber(context, x + "00000000");
  return true;
}

bool needsReduction(double v, int precision) {
  return std::fabs(v) > 150 || std::fabs(v) / std::log(10.0) > precision - 5;
}

void splitByTens(BigContext& context, const Decimal& x, const Decimal& ln10, Decimal& exponent,
                 Decimal& rest) {
  const Decimal one = decimalOf("1");
  Decimal quotient = divide(context, x, ln10);
  exponent = integerPart(context, quotient);
  Decimal fraction = fractionPart(context, quotient);
  if (quotient.negative() && !fraction.isZero()) {
    fraction = subtract(context, one, fraction);
    exponent = subtract(context, exponent, one);
  }
  rest = multiply(context, fraction, ln10);
}

Text exponentMark(const Text& exponent) {
  if (!exponent.empty() && exponent[0] == '-') return "E-" + exponent.substr(1);
  return "E+" + exponent;
}

void expSteps(BigContext& context, const ExpArgument& argument, Text& value, Text& result,
              const F1Watch& f1) {
  const int precision = argument.precision;
  Text x = argument.x;
  double v = argument.value;
  Text exponent;
  if (needsReduction(v, precision)) {
    if (!reduceArgument(context, x, precision, f1, exponent)) return;
    v = evaluatedValue(context, x);
    x = cleanNumber(context, x + "00000000");
  }
  Text start = floatToText(std::exp(v)) + zeros(precision);
  value = start;
  Text lnStart;
  lnOf(context, value, lnStart, f1);
  if (f1.pressed() || lnStart.empty()) return;
  Text series;
  if (!expSeries(context, subtract(context, x, lnStart), precision, f1, series)) return;
  Text mantissa = firstChars(cleanNumber(context, multiply(context, start, series)), precision);
  if (!exponent.empty()) mantissa += exponentMark(exponent);
  result = mantissa;
}

void watched(Calculation calculation, BigContext& context, Text& value, Text& result, OnF1 onF1) {
  F1Watch f1(context, onF1);
  calculation(context, value, result, f1);
  if (f1.pressed()) result = CalculationInterrupted;
}

void bigLnSteps(BigContext& context, Text& value, Text& result, OnF1 onF1) {
  watched(lnOf, context, value, result, onF1);
}

void bigExpSteps(BigContext& context, Text& value, Text& result, OnF1 onF1) {
  watched(expOf, context, value, result, onF1);
}

}  // namespace formulon::bignum
