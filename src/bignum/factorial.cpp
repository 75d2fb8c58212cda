#include "bignum/factorial.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "bignum/big_integer.h"
#include "bignum/decimal.h"
#include "bignum/digits.h"
#include "bignum/function_steps.h"
#include "bignum/ln_exp.h"
#include "bignum/real.h"
#include "bignum/value_bounds.h"

namespace formulon::bignum {

namespace {

const Text NoNumber = "..?";
// Up to this many factors away from the cached factorial, multiplying or dividing by them is
// faster than GMP's factorial, which builds n! from the primes up to n.
constexpr int NeighbourFactors = 16;
// Integers below 999 are exact; other numbers below 9 take the short form of a 64-bit float.
const char* const ExactBelow = "1000";
const char* const ShortFormBelow = "10";
// The short form: as many significant digits as a 64-bit float is written with.
constexpr int FloatDigits = 16;
// A short-form value below the smallest normal 64-bit float is written as the zero it would be.
constexpr double SmallestFloat = std::numeric_limits<double>::min();

enum class Way { Upwards, Downwards, Afresh };

bool below(BigContext& context, const Decimal& x, const char* bound) {
  return compare(context, x, bound) < 0;
}

bool isInteger(BigContext& context, const Decimal& x) {
  return fractionPart(context, x).isZero();
}

// Whether the number text holds a digit where the cleaning reads it (before a ":" or "'"): a lone
// zero cleans to nothing, yet 0! is 1.
bool holdsDigit(std::string_view text) {
  return text.substr(0, text.find_first_of(":'")).find_first_of("0123456789") !=
         std::string_view::npos;
}

// The product of the cache and the factors from k + 1 to n, or its quotient by those from n + 1
// to k: the exact integer that one multiplication or division per factor gives.
BigInteger stepped(const Text& cache, int k, int n) {
  BigInteger value(cache);
  for (int i = k + 1; i <= n; ++i) mpz_mul_ui(value.get(), value.get(), static_cast<unsigned>(i));
  for (int i = n + 1; i <= k; ++i)
    mpz_divexact_ui(value.get(), value.get(), static_cast<unsigned>(i));
  return value;
}

Text exactFactorial(BigContext& context, const Decimal& n) {
  // Within the range the exact path can meet; a negative integer gives the empty product.
  const int m = static_cast<int>(std::lround(std::clamp(toDouble(n), -1.0, 999.0)));
  Text digits = factorialText(context, m);
  return digits.empty() ? CalculationInterrupted : digits;
}

// The bits that keep the rounding of w's reading from spoiling Gamma(w): its relative error
// grows by w psi(w) < w (|ln w| + 2) for w >= 1/2, and a fourth of a unit is left.
mpfr_prec_t gammaConditionBits(double w) {
  return static_cast<mpfr_prec_t>(std::ceil(std::log2(w * (std::fabs(std::log(w)) + 2)))) + 4;
}

// Gamma(z) for a number z below 10 that is no integer: directly from 1/2 on; below, by the
// reflection Gamma(z) = pi / (sin(pi z) Gamma(1 - z)), with the sine taken of the distance g of
// z to the nearest integer (exact, at most 1/2), so that a z near a pole keeps its precision.
class ShortGamma {
 public:
  ShortGamma(BigContext& context, const Decimal& z) {
    if (!below(context, z, "0.5")) {
      argument_ = z;
      return;
    }
    reflected_ = true;
    const Decimal one = decimalOf("1");
    Decimal floor = integerPart(context, z);
    if (z.negative()) floor = subtract(context, floor, one);
    negative_ = mpz_odd_p(floor.magnitude.get()) != 0;
    const Decimal fraction = subtract(context, z, floor);
    const Decimal other = subtract(context, one, fraction);
    distance_ = below(context, fraction, "0.5") ? fraction : other;
    argument_ = subtract(context, one, z);
  }

  // Whether |Gamma(z)| lies below the range of 64-bit floats.
  bool heldAsZero() const {
    if (!reflected_) return false;
    const double w = toDouble(argument_);
    const double lnMagnitude = std::log(std::numbers::pi) -
                               std::log(std::sin(std::numbers::pi * toDouble(distance_))) -
                               std::lgamma(w);
    return lnMagnitude < std::log(SmallestFloat);
  }

  // The reading of the arguments costs at most a fourth of a unit through Gamma, the sine's
  // argument five units and the sine at most as many (x cot x < 1 on 0..pi/2), the other
  // roundings four: below 16 * 2^-bits.
  void approximate(mpfr_prec_t bits, Real& value) const {
    const mpfr_prec_t working = bits + gammaConditionBits(toDouble(argument_));
    Real argument(working);
    setDecimal(argument, argument_);
    if (!reflected_) {
      mpfr_gamma(value.get(), argument.get(), MPFR_RNDN);
      return;
    }
    Real gamma(working);
    mpfr_gamma(gamma.get(), argument.get(), MPFR_RNDN);
    Real pi(working);
    mpfr_const_pi(pi.get(), MPFR_RNDN);
    Real sine(working);
    setDecimal(sine, distance_);
    mpfr_mul(sine.get(), sine.get(), pi.get(), MPFR_RNDN);
    mpfr_sin(sine.get(), sine.get(), MPFR_RNDN);
    mpfr_mul(gamma.get(), gamma.get(), sine.get(), MPFR_RNDN);
    mpfr_div(value.get(), pi.get(), gamma.get(), MPFR_RNDN);
    if (negative_) mpfr_neg(value.get(), value.get(), MPFR_RNDN);
  }

 private:
  bool reflected_ = false;
  bool negative_ = false;
  Decimal distance_;
  Decimal argument_;
};

// The first 16 significant digits (truncated) of x and its decimal exponent (x = 0.ddd * 10^e).
struct Significant {
  Text digits;
  mpfr_exp_t exponent = 0;
  bool operator==(const Significant&) const = default;
};
Significant significantOf(const Real& x) {
  Significant s;
  char* digits = mpfr_get_str(nullptr, &s.exponent, 10, FloatDigits, x.get(), MPFR_RNDZ);
  s.digits = digits;
  mpfr_free_str(digits);
  return s;
}

// The significant digits written as a 64-bit float is written: a sign character ("-" or a
// blank), positional notation without a zero before the point, no trailing zeros after it.
Text floatShape(const Significant& s) {
  Text digits = s.digits;
  const bool negative = digits[0] == '-';
  if (negative) digits.erase(0, 1);
  const auto size = static_cast<mpfr_exp_t>(digits.size());
  Text text;
  if (s.exponent <= 0) {
    text = "." + Text(static_cast<std::size_t>(-s.exponent), '0') + digits;
  } else if (s.exponent >= size) {
    text = digits + Text(static_cast<std::size_t>(s.exponent - size), '0') + ".";
  } else {
    text = digits.substr(0, static_cast<std::size_t>(s.exponent)) + "." +
           digits.substr(static_cast<std::size_t>(s.exponent));
  }
  text.erase(text.find_last_not_of('0') + 1);
  return (negative ? "-" : " ") + text;
}

// Every value from low to high truncates to the same 16 significant digits.
bool floatCut(const Real& low, const Real& high, Text& text) {
  if (mpfr_sgn(low.get()) != mpfr_sgn(high.get()) || mpfr_zero_p(low.get())) return false;
  const Significant lower = significantOf(low);
  if (!(lower == significantOf(high))) return false;
  text = floatShape(lower);
  return true;
}

// The factorial of a number below 9 that no exact integer path took: the true value in the
// short form; an integer with a point (n.0) exactly, a negative one being a pole of Gamma.
Text shortFactorial(BigContext& context, const Decimal& z) {
  // The short form stands for the formula evaluator's factorial, which does nothing once F1 has
  // been pressed.
  if (context.isInterrupted()) return CalculationInterrupted;
  if (isInteger(context, z)) {
    if (!z.positive()) return NoNumber;
    BigInteger product;
    mpz_fac_ui(product.get(), static_cast<unsigned long>(toDouble(z)) - 1);
    return floatToText(product.get_d());
  }
  const ShortGamma gamma(context, z);
  if (gamma.heldAsZero()) return floatToText(0);
  const auto approximate = [&](mpfr_prec_t bits, Real& value) {
    gamma.approximate(bits, value);
    return true;
  };
  Text text;
  cutApproximation(
      FloatDigits, approximate, floatCut, [] { return false; }, text);
  return text;
}

// The decimal digits of the integer part of x >= 1.
long integerDigits(const Real& x) {
  BigInteger integer;
  mpfr_get_z(integer.get(), x.get(), MPFR_RNDZ);
  return digitCount(integer);
}

// How the long forms write Gamma(z) for z >= 10 with `decimals` characters: as the exponential
// of ln Gamma(z) to that many decimals would be written, a mantissa of decimals - 1 characters,
// ".." and the power of ten; or decimals - 2 characters, the integer part kept at its full
// length with zeros and ".0" when they reach into it.
struct LongForm {
  int decimals = 0;
  bool withExponent = false;
};

LongForm longFormOf(const Real& lnGammaEstimate, double z) {
  LongForm form;
  // The length grows with the logarithm of the argument up to the evaluator's largest value.
  form.decimals = static_cast<int>(6.5 * std::log(std::min(z, ValueCeiling)) + 5);
  const double v = mpfr_get_d(lnGammaEstimate.get(), MPFR_RNDN);
  // ln Gamma(z) cut after its point and that many decimals, then read by the exponential, which
  // appends ".0" and cleans: one character more.
  const long pointPosition = integerDigits(lnGammaEstimate) + 1;
  form.withExponent = writtenWithExponent(v, pointPosition + form.decimals + 1);
  return form;
}

Text withFullIntegerPart(Text text, long integerDigits, int decimals) {
  const long pointPosition = integerDigits + 1;
  if (decimals - 2 < pointPosition)
    text += zeros(static_cast<int>(pointPosition) - decimals + 1) + ".0";
  return text;
}

Text exactLongFactorial(const Decimal& z, const LongForm& form) {
  BigInteger product;
  mpz_fac_ui(product.get(), static_cast<unsigned long>(toDouble(z)) - 1);
  const Text digits = product.text(ZeroText::Digit);
  return withFullIntegerPart(exactText(digits, form.decimals - 2, BelowOne::PointFirst),
                             static_cast<long>(digits.size()), form.decimals);
}

// Gamma(z) for 10 <= z below about 60, written out. Its relative error grows from the reading
// of z by z psi(z): a fourth of a unit is left with gammaConditionBits more bits.
Text writtenOutFactorial(const Decimal& z, const LongForm& form) {
  const auto approximate = [&](mpfr_prec_t bits, Real& value) {
    Real argument(bits + gammaConditionBits(toDouble(z)));
    setDecimal(argument, z);
    mpfr_gamma(value.get(), argument.get(), MPFR_RNDN);
    return true;
  };
  const auto cut = [&form](const Real& low, const Real& high, Text& text) {
    const long digits = integerDigits(low);
    if (digits != integerDigits(high) ||
        !cutText(low, high, form.decimals - 2, BelowOne::PointFirst, text)) {
      return false;
    }
    text = withFullIntegerPart(text, digits, form.decimals);
    return true;
  };
  Text text;
  cutApproximation(
      form.decimals, approximate, cut, [] { return false; }, text);
  return text;
}

// Gamma(z) as a mantissa and a power of ten, from t = ln Gamma(z) as mantissaOfPower asks. z is
// read with four bits more than t: its error reaches t multiplied by z psi(z), which for z >= 10
// is below twice ln Gamma(z), so below half a unit of t's last place, and the rounding another
// half. t carries the bits of its integer part, which for an argument of many digits makes every
// round long: then F1 ends it. False when it did.
bool factorialWithExponent(BigContext& context, const Decimal& z, const Real& lnGammaEstimate,
                           const LongForm& form, Text& text) {
  const mpfr_prec_t tBits = mpfr_get_exp(lnGammaEstimate.get()) + 1 + ExponentGuardBits;
  BigInteger exponent;
  const auto approximate = [&](mpfr_prec_t bits, Real& value) {
    Real argument(bits + tBits + 4);
    setDecimal(argument, z);
    Real t(bits + tBits);
    mpfr_lngamma(t.get(), argument.get(), MPFR_RNDN);
    return mantissaOfPower(t, value, exponent);
  };
  // The power of ten, which the mantissa's round has just found, follows the mantissa.
  const auto cut = [&](const Real& low, const Real& high, Text& written) {
    if (!cutText(low, high, form.decimals - 1, BelowOne::PointFirst, written)) return false;
    written += ".." + exponentMark(exponent.text(ZeroText::Digit));
    return true;
  };
  F1Watch f1(context, true);
  return cutApproximation(
      context, {form.decimals, approximate, cut, tBits + 4}, [] { return false; },
      [&f1] { return f1.pressedNow(); }, text);
}

Text longFactorial(BigContext& context, const Decimal& z) {
  Real argument(64);
  setDecimal(argument, z);
  Real estimate(64);
  mpfr_lngamma(estimate.get(), argument.get(), MPFR_RNDN);
  const LongForm form = longFormOf(estimate, mpfr_get_d(argument.get(), MPFR_RNDN));
  if (form.withExponent) {
    Text text;
    return factorialWithExponent(context, z, estimate, form, text) ? text : CalculationInterrupted;
  }
  return isInteger(context, z) ? exactLongFactorial(z, form) : writtenOutFactorial(z, form);
}

}  // namespace

Text factorialText(BigContext& context, int n) {
  BigCaches& caches = context.caches;
  if (memoryShort(context)) {
    caches.factorialCacheN = 0;
    caches.factorialCache.clear();
  }
  if (n <= 1) {
    caches.factorialCache = "1";
    caches.factorialCacheN = static_cast<std::int16_t>(n);
    return caches.factorialCache;
  }
  const int k = caches.factorialCacheN;
  const bool cached = k > 1 && !caches.factorialCache.empty();
  if (cached && k == n) return caches.factorialCache;
  BigInteger value;
  Way way = Way::Afresh;
  if (cached && std::abs(n - k) <= NeighbourFactors) {
    way = n > k ? Way::Upwards : Way::Downwards;
    value = stepped(caches.factorialCache, k, n);
  } else {
    mpz_fac_ui(value.get(), static_cast<unsigned long>(n));
  }
  // One GMP call of a few microseconds cannot be stopped; a press during it stops what follows.
  if (interruptedNow(context)) {
    caches.factorialCache.clear();
    caches.factorialCacheN = way == Way::Downwards ? -1 : 0;
    return {};
  }
  caches.factorialCache = value.text(ZeroText::Digit);
  caches.factorialCacheN = static_cast<std::int16_t>(n);
  return caches.factorialCache;
}

Text bigFactorial(BigContext& context, const Text& text) {
  if (memoryShort(context)) return {};
  const Text s = cleanNumber(context, text);
  if (!holdsDigit(text)) return NoNumber;
  const Decimal n = decimalOf(s);
  const Decimal z = add(context, n, decimalOf("1"));
  if (s.find('.') == Text::npos && below(context, z, ExactBelow)) return exactFactorial(context, n);
  if (below(context, z, ShortFormBelow)) return shortFactorial(context, z);
  return longFactorial(context, z);
}

double lnGamma(BigContext& context, double z) {
  if (memoryShort(context)) return 0;
  Real argument(53);
  mpfr_set_d(argument.get(), z, MPFR_RNDN);
  Real value(53);
  mpfr_lngamma(value.get(), argument.get(), MPFR_RNDN);
  return mpfr_get_d(value.get(), MPFR_RNDN);
}

}  // namespace formulon::bignum
