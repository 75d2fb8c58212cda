#include <gmp.h>
#include <mpfr.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "bignum/big_integer.h"
#include "bignum/real.h"
#include "function_fixture.h"

namespace formulon::bignum::testing {
namespace {

using FactorialTest = BigFunctionTest;

Text gmpFactorial(int n) {
  BigInteger f;
  mpz_fac_ui(f.get(), static_cast<unsigned long>(std::max(n, 0)));
  return f.text(ZeroText::Digit);
}

TEST_F(FactorialTest, SmallFactorialsAndTheCache) {
  EXPECT_EQ(factorialText(context(), 0), "1");
  EXPECT_EQ(factorialText(context(), 1), "1");
  EXPECT_EQ(factorialText(context(), -4), "1");
  EXPECT_EQ(factorialText(context(), 5), "120");
  EXPECT_EQ(caches().factorialCache, "120");
  EXPECT_EQ(caches().factorialCacheN, 5);
  EXPECT_EQ(factorialText(context(), 6), "720");
  EXPECT_EQ(caches().factorialCacheN, 6);
  pressF1AtPoll(0);
  EXPECT_EQ(factorialText(context(), 6), "720");
  EXPECT_EQ(polls, 0) << "the cached argument costs nothing";
}

// From the cache upwards and downwards (one factor at a time), and afresh: the same digits.
TEST_F(FactorialTest, EveryWayGivesTheExactFactorial) {
  const std::pair<int, int> steps[] = {{5, 6},     {6, 22},    {22, 21},    {750, 700},
                                       {700, 716}, {716, 733}, {733, 998},  {998, 982},
                                       {982, 3},   {3, 3000},  {3000, 2999}};
  for (const auto& [from, to] : steps) {
    factorialText(context(), from);
    EXPECT_EQ(factorialText(context(), to), gmpFactorial(to)) << from << " then " << to;
    EXPECT_EQ(caches().factorialCacheN, to);
  }
}

TEST_F(FactorialTest, ExactFactorialOf998HasAll2562Digits) {
  Text f = bigFactorial(context(), "998");
  ASSERT_EQ(f.size(), 2562u);
  EXPECT_EQ(f.substr(0, 40), "4027900501272209945382406745976015873066");
  // 998! ends in 199 + 39 + 7 + 1 zeros.
  EXPECT_EQ(f.find_last_not_of('0'), f.size() - 247);
}

struct Case {
  const char* name;
  const char* argument;
  const char* expected;
};

// The long forms against mpmath's values; the short form (arguments below 9) as a 64-bit float
// is written, with 16 true digits.
constexpr Case FactorialCases[] = {
    {"exact", "10", "3628800"},
    {"negative_integer_is_empty_product", "-5", "1"},
    {"zero_cleans_to_nothing_yet_is_a_number", "0", "1"},
    {"minus_zero", "-0", "1"},
    {"minus_zero_with_a_point", "-0.0", " 1."},
    {"from_999_with_a_power_of_ten", "999",
     "4.0238726007709377354370243392300398571937486421..E+2564"},
    {"thousand", "1000", "4.0238726007709377354370243392300398571937486421..E+2567"},
    // The continued fraction of seven terms once left the last characters wrong here.
    {"twelve_hundred", "1200", "6.350789086345676712402622313586536399392036192704..E+3175"},
    {"fraction_with_a_power_of_ten", "100.5", "9.36756791960313019139085535818761..E+158"},
    {"fraction_written_out", "9.5", "1133278.3889487855"},
    {"twenty_decimals", "20.5", "11082798113786903841.7"},
    // 25 integer digits, more than the 24 characters kept: the rest are zeros, then ".0".
    {"full_integer_part", "24.5", "3086770540528696782770880.0"},
    {"integer_with_a_point_written_out", "9.0", "362880.0000000000"},
    {"short_form", "4.5", " 52.34277778455352"},
    {"short_form_below_one", "1.5", " 1.329340388179137"},
    {"short_form_of_a_negative_fraction", "-1.5", "-3.544907701811032"},
    {"short_form_between_minus_one_and_zero", "-.5", " 1.772453850905516"},
    {"short_form_near_a_pole", "-1.999999999", "-1000000000.422784"},
    {"short_form_integer", "5.0", " 120."},
    {"short_form_below_the_floats", "-200.5", " ."},
    {"pole", "-3.0", "..?"},
    {"empty", "", "..?"},
    {"no_digits", "-", "..?"},
    {"operator_only", "! '", "..?"},
};

TEST_F(FactorialTest, FactorialTable) {
  for (const Case& c : FactorialCases) {
    EXPECT_EQ(bigFactorial(context(), c.argument), c.expected) << c.name;
  }
}

// ln Gamma(z), the true value, for the argument n = z - 1 written as text, to digits digits.
void trueLnGamma(const Text& n, long digits, Real& gamma) {
  Real z(bitsForDigits(2 * digits + static_cast<long>(n.size())));
  ASSERT_EQ(mpfr_set_str(z.get(), n.c_str(), 10, MPFR_RNDN), 0) << n;
  mpfr_add_ui(z.get(), z.get(), 1, MPFR_RNDN);
  mpfr_lngamma(gamma.get(), z.get(), MPFR_RNDN);
}

// The mantissa and the power of ten of a long-form answer ("1.23..E+45" or "123.4").
struct LongAnswer {
  Text mantissa;
  Text exponent = "0";
};
LongAnswer split(const Text& answer) {
  const std::size_t dots = answer.find("..E+");
  if (dots == Text::npos) return {answer};
  return {answer.substr(0, dots), answer.substr(dots + 4)};
}

// Whether mantissa * 10^exponent <= e^lnValue < (mantissa + one unit of its last character) *
// 10^exponent: the answer is the true value cut.
bool isTheTruncation(const LongAnswer& answer, const Real& lnValue) {
  const mpfr_prec_t bits = lnValue.bits();
  const std::size_t point = answer.mantissa.find('.');
  const long decimals =
      point == Text::npos ? 0 : static_cast<long>(answer.mantissa.size() - point - 1);
  Text digits = answer.mantissa;
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  // ln of the shown digits and of the next value up, with the power of ten.
  Real low(bits);
  Real high(bits);
  mpfr_set_str(low.get(), digits.c_str(), 10, MPFR_RNDN);
  mpfr_add_ui(high.get(), low.get(), 1, MPFR_RNDN);
  Real scale(bits);
  mpfr_set_str(scale.get(), answer.exponent.c_str(), 10, MPFR_RNDN);
  mpfr_sub_si(scale.get(), scale.get(), decimals, MPFR_RNDN);
  Real ln10(bits);
  mpfr_log_ui(ln10.get(), 10, MPFR_RNDN);
  mpfr_mul(scale.get(), scale.get(), ln10.get(), MPFR_RNDN);
  for (Real* end : {&low, &high}) {
    mpfr_log(end->get(), end->get(), MPFR_RNDN);
    mpfr_add(end->get(), end->get(), scale.get(), MPFR_RNDN);
  }
  return mpfr_cmp(low.get(), lnValue.get()) <= 0 && mpfr_cmp(lnValue.get(), high.get()) < 0;
}

// n written so that Gamma(n + 1) lies 10^-46 units of its last digit above a value with that
// many significant digits: Newton's steps on ln Gamma, from n towards that cut of Gamma(n + 1)
// raised by so little.
Text nearACut(const char* from, int digits) {
  const mpfr_prec_t bits = bitsForDigits(3 * digits + 200);
  Real z(bits);
  mpfr_set_str(z.get(), from, 10, MPFR_RNDN);
  mpfr_add_ui(z.get(), z.get(), 1, MPFR_RNDN);
  Real target(bits);
  mpfr_lngamma(target.get(), z.get(), MPFR_RNDN);
  mpfr_exp(target.get(), target.get(), MPFR_RNDN);
  mpfr_exp_t e = 0;
  char* cut =
      mpfr_get_str(nullptr, &e, 10, static_cast<std::size_t>(digits), target.get(), MPFR_RNDZ);
  const Text raised = "." + Text(cut) + zeros(45) + "1e" + toText(std::to_string(e));
  mpfr_free_str(cut);
  mpfr_set_str(target.get(), raised.c_str(), 10, MPFR_RNDN);
  mpfr_log(target.get(), target.get(), MPFR_RNDN);
  Real step(bits);
  Real slope(bits);
  for (int i = 0; i < 40; ++i) {
    mpfr_lngamma(step.get(), z.get(), MPFR_RNDN);
    mpfr_sub(step.get(), step.get(), target.get(), MPFR_RNDN);
    mpfr_digamma(slope.get(), z.get(), MPFR_RNDN);
    mpfr_div(step.get(), step.get(), slope.get(), MPFR_RNDN);
    mpfr_sub(z.get(), z.get(), step.get(), MPFR_RNDN);
  }
  mpfr_sub_ui(z.get(), z.get(), 1, MPFR_RNDN);
  char* written = nullptr;
  mpfr_asprintf(&written, "%.*Rf", digits + 60, z.get());
  Text n = written;
  mpfr_free_str(written);
  return n;
}

// The significant digits an answer shows.
int significantDigits(const Text& answer) {
  const Text kept = answer.substr(0, answer.find(".."));
  return static_cast<int>(std::count_if(kept.begin(), kept.end(), ::isdigit));
}

// The long forms keep d - 1 characters of the mantissa, or d - 2 of the value written out, d
// growing with the logarithm of the argument; every one of them is the true value's.
TEST_F(FactorialTest, LongFormsAreTheTrueValueCut) {
  std::vector<Text> arguments = {"12.5",
                                 "20.5",
                                 "50.5",
                                 "59.5",
                                 "60.5",
                                 "500.5",
                                 "998.5",
                                 "999",
                                 "1500",
                                 "5000",
                                 "123456.789",
                                 "99999999999999999999",
                                 "1" + zeros(60) + ".5"};
  for (const char* from : {"20.5", "500.5"}) {
    arguments.push_back(nearACut(from, significantDigits(bigFactorial(context(), from))));
  }
  // Every digit of a long argument counts, though the answer's length does not grow with it.
  for (int length : EveryLength) {
    arguments.push_back(endingIn("31.4", '7', length));
    arguments.push_back(endingIn("700.", '3', length));
  }
  for (const Text& n : arguments) {
    const Text answer = bigFactorial(context(), n);
    const double z = std::min(std::stod(std::string(n)) + 1, 9.999999999999998e199);
    const int d = static_cast<int>(6.5 * std::log(z) + 5);
    Real lnValue(bitsForDigits(2 * d + 200 + static_cast<long>(n.size())));
    trueLnGamma(n, 2 * d + 200, lnValue);
    const LongAnswer shown = split(answer);
    if (answer.find("..E+") != Text::npos) {
      EXPECT_EQ(static_cast<int>(shown.mantissa.size()), d - 1) << n;
      EXPECT_TRUE(isTheTruncation(shown, lnValue)) << n << " gave " << answer;
      continue;
    }
    ASSERT_GE(static_cast<int>(answer.size()), d - 2) << n;
    const Text kept = answer.substr(0, static_cast<std::size_t>(d - 2));
    const Text padding = answer.substr(kept.size());
    if (padding.empty()) {
      EXPECT_TRUE(isTheTruncation({kept}, lnValue)) << n << " gave " << answer;
      continue;
    }
    // The integer part keeps its length with zeros, then ".0".
    ASSERT_GE(padding.size(), 2u) << n;
    EXPECT_EQ(padding, zeros(static_cast<int>(padding.size()) - 2) + ".0") << n;
    const Text zerosAfter = toText(std::to_string(padding.size() - 2));
    EXPECT_TRUE(isTheTruncation({kept, zerosAfter}, lnValue)) << n << " gave " << answer;
  }
}

// The short form's 16 digits are those of the true value, also near a pole and for a long
// argument: Gamma(n + 1) at 600 bits, truncated.
TEST_F(FactorialTest, TheShortFormIsTheTrueValueCut) {
  std::vector<Text> arguments = {"2.5", "-.5", "-2.7", "-1.000000000001", "8.99"};
  for (int length : EveryLength) arguments.push_back(endingIn("-3.5", '1', length));
  for (const Text& n : arguments) {
    Real gamma(bitsForDigits(2 * static_cast<long>(n.size()) + 100));
    mpfr_set_str(gamma.get(), n.c_str(), 10, MPFR_RNDN);
    mpfr_add_ui(gamma.get(), gamma.get(), 1, MPFR_RNDN);
    mpfr_gamma(gamma.get(), gamma.get(), MPFR_RNDN);
    mpfr_exp_t e = 0;
    char* digits = mpfr_get_str(nullptr, &e, 10, 16, gamma.get(), MPFR_RNDZ);
    const Text expected = digits;
    mpfr_free_str(digits);
    Text answer = bigFactorial(context(), n);
    answer.erase(std::remove(answer.begin(), answer.end(), '.'), answer.end());
    answer.erase(std::remove(answer.begin(), answer.end(), ' '), answer.end());
    // The answer's digits, without the zeros before the first and after the last.
    const Text sign = answer[0] == '-' ? "-" : "";
    Text shown = answer.substr(sign.size());
    shown.erase(0, shown.find_first_not_of('0'));
    Text wanted = expected.substr(sign.size());
    wanted.erase(wanted.find_last_not_of('0') + 1);
    EXPECT_EQ(sign + shown, sign + wanted) << n;
    EXPECT_EQ(sign.empty(), expected[0] != '-') << n;
  }
}

TEST_F(FactorialTest, F1StopsTheExactProductAndEmptiesTheCache) {
  factorialText(context(), 10);
  // The first poll is the cleaning of the argument, the second follows the product.
  pressF1AtPoll(2);
  EXPECT_EQ(bigFactorial(context(), "990"), "'Calculation was interrupted");
  EXPECT_TRUE(caches().factorialCache.empty());
  EXPECT_EQ(caches().factorialCacheN, 0);
  interruptedFlag = 0;
  pressF1AtPoll(0);
  EXPECT_EQ(factorialText(context(), 5), "120");
}

TEST_F(FactorialTest, F1DoesNotStopTheLongForms) {
  for (const char* n : {"999", "20.5"}) {
    const Text answer = bigFactorial(context(), n);
    pressF1AtPoll(1);
    EXPECT_EQ(bigFactorial(context(), n), answer) << n;
    interruptedFlag = 0;
  }
}

TEST_F(FactorialTest, F1BeforeTheShortFormInterruptsIt) {
  // The short form stands for the evaluator's factorial, which does nothing once F1 is pressed.
  pressF1AtPoll(1);
  EXPECT_EQ(bigFactorial(context(), "5.5"), "'Calculation was interrupted");
}

TEST_F(FactorialTest, F1DuringTheWayDownLeavesMinusOne) {
  factorialText(context(), 750);
  pressF1AtPoll(1);
  EXPECT_EQ(factorialText(context(), 740), "");
  EXPECT_EQ(caches().factorialCacheN, -1);
  EXPECT_TRUE(caches().factorialCache.empty());
}

TEST_F(FactorialTest, LowMemory) {
  factorialText(context(), 7);
  setFreeMemory(5000);
  EXPECT_EQ(factorialText(context(), 8), "40320");
  EXPECT_EQ(bigFactorial(context(), "8"), "");
  EXPECT_EQ(lnGamma(context(), 6.5), 0);
}

// The 64-bit float nearest to ln Gamma(z): the value at 300 bits, rounded once.
TEST_F(FactorialTest, LnGammaIsCorrectlyRounded) {
  for (double z : {0.5, 1.5, 6.0, 6.5, 8.25, 10.0, 11.0, 50.0, 121.0, 171.5, 1e6, 3.3e150}) {
    Real argument(300);
    mpfr_set_d(argument.get(), z, MPFR_RNDN);
    mpfr_lngamma(argument.get(), argument.get(), MPFR_RNDN);
    EXPECT_EQ(lnGamma(context(), z), mpfr_get_d(argument.get(), MPFR_RNDN)) << z;
  }
}

}  // namespace
}  // namespace formulon::bignum::testing
