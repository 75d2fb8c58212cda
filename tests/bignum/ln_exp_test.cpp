#include <random>

#include "bignum/ln_exp_steps.h"
#include "function_fixture.h"

namespace formulon::bignum::testing {
namespace {

class LnExpTest : public BigFunctionTest {
 protected:
  // The number followed by random digits (after a point) up to length characters.
  template <typename Digits>
  static Text lengthenedTo(Text number, int length, Digits digits) {
    if (number.find('.') == Text::npos) number += '.';
    return number + digits(std::max(0, length - static_cast<int>(number.size())));
  }
  Text lnSteps(Text value) { return called(bigLnSteps, value); }
  Text expSteps(Text value) { return called(bigExpSteps, value); }
};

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

// The steps compute ln 10 once for the scaling and the reduction, and keep it.
TEST_F(LnExpTest, Ln10OfTheStepsIsComputedOnceAndOnlyGrows) {
  lnSteps("10");
  EXPECT_FALSE(caches().ln10Busy);
  Text cached = caches().ln10Text;
  ASSERT_GE(cached.size(), 16u);
  EXPECT_EQ(cached.substr(0, 16), "2.30258509299404");
  lnSteps("123");  // needs no more characters: the cache stays as it is
  EXPECT_EQ(caches().ln10Text, cached);
  lnSteps(writtenTo("50", 80));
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

// The correction series stops at a term whose first digit stands beyond the precision; a
// negative term is written "-0." and must not look two places smaller than it is.
TEST_F(LnExpTest, CorrectionSeriesWeighsNegativeTermsByTheirDigits) {
  const Text result = expSteps(writtenTo("-0.191823", 500));
  ASSERT_EQ(result.size(), 501u);  // "-0" and 499 characters: the cleaned argument's length
  EXPECT_EQ(result.substr(0, 20), ".8254529607361876428");
  EXPECT_EQ(result.substr(472), "85671371203613777003044668327");
  EXPECT_EQ(exp(writtenTo("-0.191823", 500)), result);
}

// A long argument keeps the steps busy for minutes; F1 pressed while they run ends them, and so
// it does while the argument is read.
TEST_F(LnExpTest, F1PressedDuringThemEndsThem) {
  const Text interrupted = "'Calculation was interrupted";
  for (int poll : {3, 40, 400}) {
    SCOPED_TRACE(poll);
    polls = 0;
    test.app.state.interrupted = 0;
    pressF1AtPoll(poll);
    EXPECT_EQ(lnSteps(writtenTo("123", 400)), interrupted);
    // Each of these polls comes while ln 10 is computed first: none of it is kept.
    EXPECT_TRUE(caches().ln10Text.empty());
    polls = 0;
    test.app.state.interrupted = 0;
    EXPECT_EQ(expSteps(writtenTo("1000", 400)), interrupted);
  }
  for (int poll : {1, 2}) {
    polls = 0;
    test.app.state.interrupted = 0;
    pressF1AtPoll(poll);
    EXPECT_EQ(ln(writtenTo("123", 400)), interrupted);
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

// The reduction's ln 10 is a nested call of the steps with a memory check of its own.
TEST_F(LnExpTest, MemoryShortOnlyForTheReductionLeavesTheResultAsItWas) {
  int checks = 0;
  context().hooks.checkMemory = [&checks] { return ++checks == 1 ? 7000.0 : 100.0; };
  Text value = "1000";
  Text result = "kept";
  bigExpSteps(context(), value, result);
  EXPECT_EQ(result, "kept");
}

TEST_F(LnExpTest, ExactlySixThousandBytesIsEnough) {
  setFreeMemory(6000);
  EXPECT_EQ(ln("2"), ".693147180559945");
}

// The fast ways give the texts of the steps, on random arguments of every size and length; ln 1
// and e^0, whose true values lie on a cut, are the steps' own.
TEST_F(LnExpTest, AnswersAreTheTextsOfTheSteps) {
  std::mt19937 random(7);
  auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto digits = [&](int count) {
    Text text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + below(10));
    return text;
  };
  constexpr int Lengths[] = {1, 3, 10, 16, 19, 20, 25, 40, 70, 120, 200, 320};
  for (int length : Lengths) {
    for (int round = 0; round < 6; ++round) {
      // Values from 10^-60 to 10^60 for ln, and from -2000 to 2000 for e^x.
      const Text scaled[] = {"." + zeros(below(60)) + digits(1 + below(3)), digits(1 + below(60))};
      const Text lnArgument = lengthenedTo(scaled[below(2)], length, digits);
      EXPECT_EQ(ln(lnArgument), lnSteps(lnArgument)) << lnArgument;
      Text power = (below(2) == 0 ? "-" : "") + Text(1, static_cast<char>('1' + below(9))) +
                   digits(below(4)) + "." + digits(below(4));
      const Text expArgument = lengthenedTo(power, length, digits);
      EXPECT_EQ(exp(expArgument), expSteps(expArgument)) << expArgument;
    }
  }
  for (const Text& length : {writtenTo("1", 40), writtenTo("1", 400)}) {
    EXPECT_EQ(ln(length), lnSteps(length));
  }
  EXPECT_EQ(exp(writtenTo("0", 300)), expSteps(writtenTo("0", 300)));
  EXPECT_EQ(exp(writtenTo("1", 1000)), expSteps(writtenTo("1", 1000)));
  EXPECT_EQ(ln(writtenTo("2", 1000)), lnSteps(writtenTo("2", 1000)));
}

}  // namespace
}  // namespace formulon::bignum::testing
