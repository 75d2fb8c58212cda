#include "function_fixture.h"

namespace formulon::bignum::testing {
namespace {

using LnExpTest = BigFunctionTest;

struct Case {
  const char* name;
  const char* argument;
  const char* expected;
};

// At least 16 characters for ln and 20 for e^x; no zero before the point.
constexpr Case LnCases[] = {
    {"two", "2", ".693147180559945"},
    {"one_gives_zeros", "1", ".000000000000000"},
    {"ten_from_the_cache", "10", "2.30258509299404"},
    {"half_is_negative", ".5", "-.69314718055994"},
    {"scaled_down", "1000", "6.90775527898213"},
    {"scaled_up", ".001", "-6.9077552789821"},
};

TEST_F(LnExpTest, LogarithmTable) {
  for (const Case& c : LnCases) {
    EXPECT_EQ(ln(c.argument), c.expected) << c.name;
  }
  EXPECT_EQ(beeps(), 0);
}

TEST_F(LnExpTest, LogarithmOfNoPositiveNumberIsErrorWithBeep) {
  for (const char* argument : {"0", "-3", "", "abc", "0.000"}) {
    EXPECT_EQ(ln(argument), "error") << argument;
  }
  EXPECT_EQ(beeps(), 5);
}

TEST_F(LnExpTest, LongerArgumentRaisesThePrecision) {
  Text result = ln("2." + zeros(60));
  EXPECT_EQ(result.size(), 65u);
  EXPECT_EQ(result.substr(0, 30), ".69314718055994530941723212145");
}

TEST_F(LnExpTest, Ln10IsComputedOnceAndOnlyGrows) {
  ln("10");
  EXPECT_FALSE(caches().ln10Busy);
  Text cached = caches().ln10Text;
  ASSERT_GE(cached.size(), 16u);
  EXPECT_EQ(cached.substr(0, 16), "2.30258509299404");
  ln("123");  // needs no more characters: the cache stays as it is
  EXPECT_EQ(caches().ln10Text, cached);
  ln(writtenTo("50", 80));
  EXPECT_GT(caches().ln10Text.size(), 80u);
  EXPECT_EQ(caches().ln10Text.substr(0, cached.size()), cached);
}

TEST_F(LnExpTest, ArgumentsBeyondTheEvaluatorLimitsKeepTheirExponent) {
  // The evaluator holds values between 1e-99 and 1e200; the digits tell the rest.
  EXPECT_EQ(ln("." + zeros(149) + "1").substr(0, 40), "-345.38776394910685260269871820265463114");
  EXPECT_EQ(ln("1" + zeros(250)).substr(0, 24), "575.64627324851142100449");
}

constexpr Case ExpCases[] = {
    {"one", "1", "2.718281828459045235"},
    {"zero", "0", "1.000000000000000000"},
    {"minus_one", "-1", ".3678794411714423215"},
    {"reduced", "200", "7.225973768125749258E+86"},
    {"reduced_thousand", "1000", "1.970071114017046993E+434"},
    // Negative arguments beyond the bounds carry their exponent as "E-".
    {"reduced_negative", "-1000", "5.075958897549456765E-435"},
    {"too_small_for_twenty_characters", "-40", "4.248354255291588995E-18"},
    {"small_negative_stays_positional", "-10", ".0000453999297624848"},
};

TEST_F(LnExpTest, ExponentialTable) {
  for (const Case& c : ExpCases) {
    EXPECT_EQ(exp(c.argument), c.expected) << c.name;
  }
}

// A long argument keeps them busy for minutes; F1 pressed while they run ends them.
TEST_F(LnExpTest, F1PressedDuringThemEndsThem) {
  const Text interrupted = "'Calculation was interrupted";
  for (int poll : {3, 40, 400}) {
    SCOPED_TRACE(poll);
    polls = 0;
    test.app.state.interrupted = 0;
    pressF1AtPoll(poll);
    EXPECT_EQ(ln(writtenTo("123", 400)), interrupted);
    // Each of these polls comes while ln 10 is computed first: none of it is kept.
    EXPECT_TRUE(caches().ln10Text.empty());
    polls = 0;
    test.app.state.interrupted = 0;
    EXPECT_EQ(exp(writtenTo("1000", 400)), interrupted);
  }
  polls = 0;
  test.app.state.interrupted = 0;
  pressF1AtPoll(0);
  EXPECT_EQ(ln("2"), ".693147180559945");
}

TEST_F(LnExpTest, F1PressedBeforeThemNeitherStopsThemNorSpoilsTheirStartValues) {
  test.app.state.interrupted = 1;
  EXPECT_EQ(ln("2"), ".693147180559945");
  EXPECT_EQ(exp("1"), "2.718281828459045235");
  EXPECT_EQ(test.app.state.interrupted, 1);
}

TEST_F(LnExpTest, LowMemoryLeavesTheResultAsItWas) {
  setFreeMemory(5999);
  for (auto function : {bigLn, bigExp}) {
    Text value = "2";
    Text result = "kept";
    function(context(), value, result, OnF1::Ends);
    EXPECT_EQ(result, "kept");
  }
  EXPECT_TRUE(caches().ln10Text.empty());
}

// The reduction's ln 10 is a nested call with a memory check of its own.
TEST_F(LnExpTest, MemoryShortOnlyForTheReductionLeavesTheResultAsItWas) {
  int checks = 0;
  context().hooks.checkMemory = [&checks] { return ++checks == 1 ? 7000.0 : 100.0; };
  Text value = "1000";
  Text result = "kept";
  bigExp(context(), value, result);
  EXPECT_EQ(result, "kept");
}

TEST_F(LnExpTest, ExactlySixThousandBytesIsEnough) {
  setFreeMemory(6000);
  EXPECT_EQ(ln("2"), ".693147180559945");
}

}  // namespace
}  // namespace formulon::bignum::testing
