#include "bignum/factorial.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "bignum/big_integer.h"
#include "bignum/digits.h"
#include "bignum/function_steps.h"
#include "bignum/ln_exp.h"

namespace formulon::bignum {

namespace {

// The numerators and denominators of a1..a7 (index k - 1) of the continued fraction of the Binet
// function: ln Gamma(z) = (z - 1/2) ln z - z + 1/2 ln 2pi + a1/(z + a2/(z + a3/(z + ...))).
constexpr std::array<long long, 7> StieltjesA = {1, 1, 53, 195, 22999, 29944523, 109535241009};
constexpr std::array<long long, 7> StieltjesB = {12, 30, 210, 371, 22737, 19733142, 48264275462};
// 1/2 ln 2pi to 20 decimals, the fixed-precision constant of lnGamma.
const Text HalfLogTwoPi = ".91893853320467274178";
constexpr int LnGammaDecimals = 20;
const Text CalculationInterrupted = "'Calculation was interrupted";

enum class Way { Upwards, Downwards };

// Multiplies the cache by first..last (or divides it by them), polling F1 after every step as
// the engine's cleaning would. False when interrupted; the cache is then dropped. The growing
// value stays a GMP integer instead of turning the whole text into a number and back for every
// factor; each step is the exact integer product or quotient that one bigCalc call would give, so
// the text made at the end is the same.
bool stepCache(BigContext& context, Way way, int first, int last) {
  BigCaches& caches = context.caches;
  BigInteger value(caches.factorialCache);
  for (int i = first; i <= last; ++i) {
    const auto factor = static_cast<unsigned long>(i);
    if (way == Way::Upwards) {
      mpz_mul_ui(value.get(), value.get(), factor);
    } else {
      mpz_divexact_ui(value.get(), value.get(), factor);
    }
    if (context.hooks.pollF1) context.hooks.pollF1();
    if (context.isInterrupted()) {
      caches.factorialCache.clear();
      caches.factorialCacheN = way == Way::Upwards ? 0 : -1;
      return false;
    }
  }
  // A factorial is never zero; the cache starts from "1".
  caches.factorialCache = value.text(ZeroText::Digit);
  return true;
}

// n rounded to the nearest integer, held within the range the exact path can meet.
int roundedArgument(double n) {
  return static_cast<int>(std::lround(std::clamp(n, -1.0, 999.0)));
}

// Whether the number text holds a digit where the cleaning reads it (before a ":" or "'"): a lone
// zero cleans to nothing, yet 0! is 1.
bool holdsDigit(std::string_view text) {
  return text.substr(0, text.find_first_of(":'")).find_first_of("0123456789") !=
         std::string_view::npos;
}

Text exactFactorial(BigContext& context, double n) {
  Text digits = factorialText(context, roundedArgument(n));
  return digits.empty() ? CalculationInterrupted : digits;
}

// (z - 1/2) ln z - z with ln z to the given decimals.
Text stirlingMainTerms(BigContext& context, double z, int decimals) {
  Text argument = floatToText(z) + zeros(decimals);
  Text lnZ;
  bigLn(context, argument, lnZ, OnF1::GoesOn);
  Text sum = multiply(context, lnZ, floatToText(z - 0.5));
  return subtract(context, sum, floatToText(z));
}

// 1/2 ln 2pi to the given decimals, from the digits of pi.
Text halfLogTwoPi(BigContext& context, int decimals) {
  Text twoPi = multiply(context, piText(decimals), "2");
  Text lnTwoPi;
  bigLn(context, twoPi, lnTwoPi, OnF1::GoesOn);
  return divide(context, lnTwoPi, "2");
}

// a1/(z + a2/(z + ... a7/z)) with the given decimals, evaluated from the inside out.
Text binetFraction(BigContext& context, double z, int decimals) {
  Text fraction = "0";
  Text decimalZeros = "." + zeros(decimals);
  Text zText = cleanNumber(context, floatToText(z) + decimalZeros);
  for (int k = 7; k >= 1; --k) {
    std::size_t index = static_cast<std::size_t>(k - 1);
    Text coefficient = divide(context, integerText(StieltjesA[index]) + decimalZeros,
                              integerText(StieltjesB[index]));
    fraction = add(context, fraction, zText);
    fraction = divide(context, coefficient + "00", fraction);
  }
  return fraction;
}

// Shapes e^L for a result line: a reduced exponential keeps d - 1 characters of its mantissa,
// ".." and its exponent; a plain one keeps d - 2 characters and the full length of its integer
// part.
Text shapeStirlingResult(const Text& exponential, int decimals) {
  std::size_t e = exponential.find('E');
  if (e != Text::npos) return firstChars(exponential, decimals - 1) + ".." + exponential.substr(e);
  int point = charPosition(exponential, '.');
  if (point == 0) point = static_cast<int>(exponential.size()) + 1;
  Text shaped = firstChars(exponential, decimals - 2);
  if (decimals - 2 < point) shaped += zeros(point - decimals + 1) + ".0";
  return shaped;
}

Text stirlingFactorial(BigContext& context, double z) {
  int decimals = static_cast<int>(6.5 * std::log(z) + 5);
  Text sum = stirlingMainTerms(context, z, decimals);
  sum = add(context, halfLogTwoPi(context, decimals), sum);
  sum = add(context, sum, binetFraction(context, z, decimals));
  int point = charPosition(sum, '.');
  Text exponent = firstChars(sum, point + decimals);
  Text exponential;
  bigExp(context, exponent, exponential, OnF1::GoesOn);
  return shapeStirlingResult(exponential, decimals);
}

}  // namespace

Text factorialText(BigContext& context, int n) {
  BigCaches& caches = context.caches;
  if (memoryShort(context)) {
    caches.factorialCacheN = 0;
    caches.factorialCache.clear();
  }
  int k = caches.factorialCacheN;
  bool stepped = false;
  if (1 < k && k <= n && !caches.factorialCache.empty()) {
    stepped = stepCache(context, Way::Upwards, k + 1, n);
  } else if (k > 1 && n > 600 && n < k && k < n + 101) {
    stepped = stepCache(context, Way::Downwards, n + 1, k);
  } else {
    caches.factorialCache = "1";
    stepped = stepCache(context, Way::Upwards, 1, n);
  }
  if (!stepped) return {};
  caches.factorialCacheN = static_cast<std::int16_t>(n);
  return caches.factorialCache;
}

Text bigFactorial(BigContext& context, const Text& text) {
  if (memoryShort(context)) return {};
  Text s = cleanNumber(context, text);
  if (!holdsDigit(text)) return "..?";
  double n = evaluatedValue(context, s);
  double z = n + 1;
  if (s.find('.') == Text::npos && z < 1000) return exactFactorial(context, n);
  if (z < 10) {
    // Once F1 is pressed the floating-point factorial does nothing and leaves no value.
    if (context.isInterrupted()) return CalculationInterrupted;
    double value = context.hooks.floatFactorial ? context.hooks.floatFactorial(n) : 0;
    return floatToText(value);
  }
  return stirlingFactorial(context, z);
}

double lnGamma(BigContext& context, double z) {
  if (memoryShort(context)) return 0;
  Text sum = stirlingMainTerms(context, z, LnGammaDecimals);
  sum = add(context, HalfLogTwoPi, sum);
  sum = add(context, sum, binetFraction(context, z, LnGammaDecimals));
  return evaluatedValue(context, sum);
}

}  // namespace formulon::bignum
