#include "bignum/ln_exp.h"

#include <cmath>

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

// Notices an F1 press during one calculation: the interrupted flag set after it began.
class F1Watch {
 public:
  F1Watch(const BigContext& context, OnF1 onF1)
      : context_(context), watching_(onF1 == OnF1::Ends && !context.isInterrupted()) {}
  bool pressed() const { return watching_ && context_.isInterrupted(); }

 private:
  const BigContext& context_;
  bool watching_;
};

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

bool needsReduction(double v, int precision) {
  return std::fabs(v) > 150 || std::fabs(v) / std::log(10.0) > precision - 5;
}

// Splits x into a decimal exponent and a rest below ln 10: x = exponent * ln 10 + rest. The
// exponent is the largest integer not above x / ln 10, so that the mantissa lies in 1..10 for
// negative arguments too; it is left as signed decimal text. False when ln 10 could not be
// computed (short memory, or F1).
bool reduceArgument(BigContext& context, Text& x, int precision, const F1Watch& f1,
                    Text& exponent) {
  Text ln10;
  Text ten = "10." + zeros(20 + precision);
  lnOf(context, ten, ln10, f1);
  if (ln10.empty() || f1.pressed()) return false;
  Text quotient = divide(context, x, ln10);
  std::size_t point = quotient.find('.');
  exponent = quotient.substr(0, point);
  Text fraction = "0" + quotient.substr(point);
  if (quotient[0] == '-' && hasNonzeroDigit(fraction)) {
    fraction = subtract(context, "1", fraction);
    exponent = subtract(context, exponent, "1");
  }
  x = multiply(context, fraction, ln10);
  return true;
}

// "E+" or "E-" and the digits of the decimal exponent.
Text exponentMark(const Text& exponent) {
  if (!exponent.empty() && exponent[0] == '-') return "E-" + exponent.substr(1);
  return "E+" + exponent;
}

// Position (1-based) of the first character of t that is not "0", "+", "-" or "."; a text of
// zeros has none and counts as beyond every position.
std::size_t firstSignificantPosition(const Text& t) {
  std::size_t at = t.find_first_not_of("0+-.");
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
    std::size_t significant = firstSignificantPosition(term);
    if (significant == Text::npos || significant > static_cast<std::size_t>(precision)) {
      return true;
    }
    term = divide(context, term, integerText(k));
    sum = add(context, sum, term);
  }
}

// The steps below return early once F1 has been pressed; the caller then writes the result.
void lnOf(BigContext& context, Text& value, Text& result, const F1Watch& f1) {
  if (memoryShort(context)) return;
  Text x = cleanNumber(context, value + ".0");
  double v = evaluatedValue(context, x);
  if (!positiveArgument(v, x)) {
    result = "error";
    beep(context);
    return;
  }
  int e = decimalExponent(v, x);
  int precision = 2 + static_cast<int>(x.size());
  if (precision < 16) {
    precision = 16;
    x += zeros(15);
  }
  x = cleanNumber(context, x + "00000000");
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

void expOf(BigContext& context, Text& value, Text& result, const F1Watch& f1) {
  if (memoryShort(context)) return;
  Text x = cleanNumber(context, value + ".0");
  int precision = static_cast<int>(x.size());
  double v = evaluatedValue(context, x);
  if (precision < 20) {
    precision = 20;
    x += zeros(20);
  }
  x = cleanNumber(context, x + "00000000");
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

using Calculation = void (*)(BigContext&, Text&, Text&, const F1Watch&);

void watched(Calculation calculation, BigContext& context, Text& value, Text& result, OnF1 onF1) {
  F1Watch f1(context, onF1);
  calculation(context, value, result, f1);
  if (f1.pressed()) result = CalculationInterrupted;
}

}  // namespace

void bigLn(BigContext& context, Text& value, Text& result, OnF1 onF1) {
  watched(lnOf, context, value, result, onF1);
}

void bigExp(BigContext& context, Text& value, Text& result, OnF1 onF1) {
  watched(expOf, context, value, result, onF1);
}

}  // namespace formulon::bignum
