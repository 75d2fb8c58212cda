/*
 * Tests the exact factorial, which multiplies on from a cached product, and the Stirling and
 * floating-point paths that bigFactorial takes for other arguments. The cached text and its
 * argument carry over from call to call, so the order of calls within a test decides how much work
 * is left. The count of F1 polls measures that work, one poll for a step of the product, and so
 * shows where a calculation started. pressF1AtPoll(0) lets a calculation run through, while a
 * positive number interrupts it at that poll.
 */
#include <cmath>

#include "function_fixture.h"

namespace formulon::bignum::testing {
namespace {

using FactorialTest = BigFunctionTest;

TEST_F(FactorialTest, SmallFactorialsAndTheCache) {
  EXPECT_EQ(factorialText(context(), 0), "1");
  EXPECT_EQ(factorialText(context(), 1), "1");
  EXPECT_EQ(factorialText(context(), -4), "1");
  EXPECT_EQ(factorialText(context(), 5), "120");
  EXPECT_EQ(caches().factorialCache, "120");
  EXPECT_EQ(caches().factorialCacheN, 5);
  pressF1AtPoll(0);
  EXPECT_EQ(factorialText(context(), 6), "720");
  EXPECT_EQ(polls, 1) << "6! after 5! is one multiplication";
  EXPECT_EQ(factorialText(context(), 6), "720");
  EXPECT_EQ(polls, 1) << "the cached argument costs nothing";
}

TEST_F(FactorialTest, DownwardsAbove600WithinAHundredOfTheCache) {
  Text f700 = factorialText(context(), 700);
  factorialText(context(), 750);
  pressF1AtPoll(0);
  EXPECT_EQ(factorialText(context(), 700), f700);
  // Going from 750! down to 700! takes out the factors 750 to 701, one poll each, where a fresh
  // start would have cost 700.
  EXPECT_EQ(polls, 50);
  polls = 0;
  factorialText(context(), 500);  // not above 600: from 1 again
  EXPECT_EQ(polls, 500);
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

// 998 is still exact and 999 already goes to Stirling, as does a fraction such as 9.5. "0" and ""
// both clean to nothing, but only the text with a digit in it counts as a number.
constexpr Case FactorialCases[] = {
    {"exact", "10", "3628800"},
    {"negative_integer_is_empty_product", "-5", "1"},
    {"stirling_from_999", "999", "4.0238726007709377354370243392300398571937486421..E+2564"},
    {"stirling_fraction", "9.5", "1133278.3889487855"},
    {"stirling_twenty_decimals", "20.5", "11082798113786903841.7"},
    {"zero_cleans_to_nothing_yet_is_a_number", "0", "1"},
    {"empty", "", "..?"},
    {"no_digits", "-", "..?"},
    {"operator_only", "! '", "..?"},
};

TEST_F(FactorialTest, FactorialTable) {
  for (const Case& c : FactorialCases) {
    EXPECT_EQ(bigFactorial(context(), c.argument), c.expected) << c.name;
  }
}

TEST_F(FactorialTest, StirlingKeepsTheFullIntegerPart) {
  // 24.5! has 25 integer digits, more than the d - 2 = 24 characters kept.
  Text f = bigFactorial(context(), "24.5");
  // The 24 characters kept and "0.0" make 27: the first 0 fills the 25th integer place, so the
  // size of the number stays right. The 24th digit is left unchecked.
  EXPECT_EQ(f.size(), 27u);
  EXPECT_EQ(f.substr(0, 23), "30867705405286967827708");
  EXPECT_EQ(f.substr(24), "0.0");
}

TEST_F(FactorialTest, SmallFractionsTakeTheFloatingPointFactorial) {
  // The hook answers -1 for any other argument, so the expected text also proves which number
  // reached it.
  context().hooks.floatFactorial = [](double n) { return n == 4.5 ? 52.25 : -1; };
  EXPECT_EQ(bigFactorial(context(), "4.5"), " 52.25");
  context().hooks.floatFactorial = [](double n) { return n == 5 ? 120 : -1; };
  // The point alone sends "5.0" down this path, although its value is whole. The text keeps a
  // leading space and a bare point.
  EXPECT_EQ(bigFactorial(context(), "5.0"), " 120.");
}

TEST_F(FactorialTest, F1StopsTheExactProductAndEmptiesTheCache) {
  factorialText(context(), 10);
  pressF1AtPoll(300);
  EXPECT_EQ(bigFactorial(context(), "990"), "'Calculation was interrupted");
  EXPECT_EQ(polls, 300);
  EXPECT_TRUE(caches().factorialCache.empty());
  EXPECT_EQ(caches().factorialCacheN, 0);
  test.app.state.interrupted = 0;
  polls = 0;
  EXPECT_EQ(factorialText(context(), 5), "120");
  EXPECT_EQ(polls, 5) << "the next call starts again from 1";
}

TEST_F(FactorialTest, F1DoesNotStopTheStirlingPath) {
  pressF1AtPoll(5);
  EXPECT_EQ(bigFactorial(context(), "999"),
            "4.0238726007709377354370243392300398571937486421..E+2564");
}

TEST_F(FactorialTest, F1BeforeTheFloatingPointFactorialInterruptsIt) {
  // The floating-point factorial does nothing once F1 is pressed; its untouched 0 is no answer.
  pressF1AtPoll(1);
  EXPECT_EQ(bigFactorial(context(), "5.5"), "'Calculation was interrupted");
}

TEST_F(FactorialTest, F1DuringTheWayDownLeavesMinusOne) {
  factorialText(context(), 750);
  pressF1AtPoll(3);
  EXPECT_EQ(factorialText(context(), 700), "");
  // An interrupted way down leaves -1 as the cached argument, where the way up leaves 0. The text
  // is empty in both cases.
  EXPECT_EQ(caches().factorialCacheN, -1);
  EXPECT_TRUE(caches().factorialCache.empty());
}

TEST_F(FactorialTest, LowMemory) {
  factorialText(context(), 7);
  setFreeMemory(5000);
  pressF1AtPoll(0);
  EXPECT_EQ(factorialText(context(), 8), "40320");
  // With 7! still cached, 8! would have been a single poll.
  EXPECT_EQ(polls, 8) << "the cache was dropped first";
  EXPECT_EQ(bigFactorial(context(), "8"), "");
  EXPECT_EQ(lnGamma(context(), 6.5), 0);
}

TEST_F(FactorialTest, LnGammaNearlyToTheLastBitOfAFloat) {
  // The seven-term continued fraction is weakest at the smallest arguments the factorial
  // passes (6 to 11), where it still keeps about 15 digits.
  for (double z : {6.0, 6.5, 8.25, 10.0, 11.0, 50.0, 171.5}) {
    double expected = std::lgamma(z);
    // The tolerance is relative, about 7e-15 at z = 6, where the logarithm of 120 is near 4.79.
    EXPECT_NEAR(lnGamma(context(), z), expected, 1.5e-15 * expected) << z;
  }
}

}  // namespace
}  // namespace formulon::bignum::testing
