#include <functional>
#include <random>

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
    {"one_with_decimals_gives_zeros", "1.000", ".000000000000000"},
    {"ten", "10", "2.30258509299404"},
    {"half_is_negative", ".5", "-.69314718055994"},
    {"scaled_down", "1000", "6.90775527898213"},
    {"scaled_up", ".001", "-6.9077552789821"},
    // Just above 1 the logarithm lies just below 10^-20: a run of nines, not 1 and zeros.
    {"a_hair_above_one", "1.00000000000000000001", ".000000000000000000009999"},
    // Text before a minus sign is not part of the number.
    {"from_the_last_minus", "3-2", "error"},
};

TEST_F(LnExpTest, LogarithmTable) {
  for (const Case& c : LnCases) {
    EXPECT_EQ(ln(c.argument), c.expected) << c.name;
  }
}

TEST_F(LnExpTest, LogarithmOfNoPositiveNumberIsErrorWithBeep) {
  for (const char* argument : {"0", "-3", "", "abc", "0.000", "-0"}) {
    EXPECT_EQ(ln(argument), "error") << argument;
  }
  EXPECT_EQ(beeps(), 6);
}

TEST_F(LnExpTest, LongerArgumentRaisesThePrecision) {
  Text result = ln("2." + zeros(60));
  EXPECT_EQ(result.size(), 65u);
  EXPECT_EQ(result.substr(0, 30), ".69314718055994530941723212145");
}

TEST_F(LnExpTest, ArgumentsBeyondTheEvaluatorLimitsKeepTheirExponent) {
  EXPECT_EQ(ln("." + zeros(149) + "1").substr(0, 40), "-345.38776394910685260269871820265463114");
  EXPECT_EQ(ln("1" + zeros(250)).substr(0, 24), "575.64627324851142100449");
}

constexpr Case ExpCases[] = {
    {"one", "1", "2.718281828459045235"},
    {"zero_exact", "0", "1.000000000000000000"},
    {"minus_zero_exact", "-0", "1.000000000000000000"},
    {"minus_one", "-1", ".3678794411714423215"},
    {"reduced", "200", "7.225973768125749258E+86"},
    {"reduced_thousand", "1000", "1.970071114017046993E+434"},
    // Negative arguments beyond the bounds carry their exponent as "E-".
    {"reduced_negative", "-1000", "5.075958897549456765E-435"},
    {"too_small_for_twenty_characters", "-40", "4.248354255291588995E-18"},
    {"small_negative_stays_positional", "-10", ".0000453999297624848"},
    // The four texts where the steps once left the last digit one below the true one.
    {"true_last_digit", "57.11161712095689127724547524", "6357116468589006399325491.5661"},
};

TEST_F(LnExpTest, ExponentialTable) {
  for (const Case& c : ExpCases) {
    EXPECT_EQ(exp(c.argument), c.expected) << c.name;
  }
}

// head followed by k - 1 zeros and a 1 (head "1." gives 1 + 10^-k, "-." gives -10^-k), written to
// length characters: k is as large as leaves the square of 10^-k 40 characters beyond an answer
// of about the argument's length, and at most what the length holds.
Text aHairFrom(const Text& head, int length) {
  const int k = std::min(length - static_cast<int>(head.size()), (length + 46) / 2);
  return writtenTo(head + zeros(k - 1) + "1", length);
}

using LnExpTrueValueTest = TrueValueTest;

TEST_F(LnExpTrueValueTest, LogarithmIsTheTrueValueCutAtEveryLength) {
  const std::vector<Shape> shapes = {
      {"two", digits("2")},
      {"near_one_below", digits(".99")},
      {"near_one_above", digits("1.01")},
      {"large", digits("98765.4321")},
      {"tiny", [](int n) { return "." + zeros(n / 2) + "3" + zeros(n - n / 2 - 2); }},
      {"huge", [](int n) { return "7" + zeros(n - 1); }},
      // ln(1 + 10^-k) = 10^-k - 10^-2k / 2 + ...: a run of nines below 10^-k.
      {"a_hair_above_one", [](int n) { return aHairFrom("1.", n); }, true},
      {"a_hair_below_one",
       [](int n) { return writtenTo(filledTo(".", '9', std::min(n, (n + 46) / 2)), n); }, true},
  };
  expectTrueAtEveryLength(
      shapes, [this](const Shape&, const Text& x) { return ln(x); },
      [](const Shape&, const Text& x) { return trueLn(x); });
  for (int length : EveryLength) {
    EXPECT_EQ(ln(writtenTo("1", length)), "." + zeros(length + 2)) << length;
  }
}

TEST_F(LnExpTrueValueTest, ExponentialIsTheTrueValueCutAtEveryLength) {
  const std::vector<Shape> shapes = {
      {"one", digits("1")},
      {"negative", digits("-2.5")},
      {"large", digits("321")},
      {"large_negative", digits("-777")},
      {"huge", [](int n) { return "3" + zeros(n / 3) + "." + zeros(n - n / 3 - 2); }},
      {"huge_negative", [](int n) { return "-1" + zeros(n / 4) + "." + zeros(n - n / 4 - 3); }},
      {"tiny", [](int n) { return endingIn(".000000001", '7', n); }},
      // e^(10^-k) = 1 + 10^-k + 10^-2k / 2 + ...: within 10^-40 units above 1 + 10^-k.
      {"a_hair_above_zero", [](int n) { return aHairFrom(".", n); }, true},
      {"a_hair_below_zero", [](int n) { return aHairFrom("-.", n); }, true},
  };
  expectTrueAtEveryLength(
      shapes, [this](const Shape&, const Text& x) { return exp(x); },
      [](const Shape&, const Text& x) { return trueExp(x); });
  for (int length : EveryLength) {
    // "0.000..." cleans to ".000...", one character fewer, and ".0" makes it up.
    EXPECT_EQ(exp(writtenTo("0", length)), "1." + zeros(length - 2)) << length;
  }
}

// Every round of a calculation ends in a polling point; F1 pressed at one of them ends it. A
// value a hair from a cut at 10,000 characters takes rounds of rising precision: F1 ends it at
// the first, a middle one or the last.
TEST_F(LnExpTest, F1PressedDuringThemEndsThem) {
  const Text interrupted = "'Calculation was interrupted";
  using Calculation = std::function<Text()>;
  const Text nearOne = aHairFrom("1.", 10000);
  const Text nearZero = aHairFrom(".", 10000);
  const Calculation calculations[] = {[&] { return ln(writtenTo("123", 400)); },
                                      [&] { return exp(writtenTo("1000", 400)); },
                                      [&] { return ln(nearOne); }, [&] { return exp(nearZero); }};
  int total = 0;
  for (const Calculation& calculation : calculations)
    total = expectF1EndsIt(calculation, interrupted);
  EXPECT_GE(total, 4) << "a value a hair from a cut needs rounds of rising precision";
}

TEST_F(LnExpTest, F1PressedBeforeThemNeitherStopsThemNorIsForgotten) {
  interruptedFlag = 1;
  EXPECT_EQ(ln("2"), ".693147180559945");
  EXPECT_EQ(exp("1"), "2.718281828459045235");
  EXPECT_EQ(interruptedFlag, 1);
}

TEST_F(LnExpTest, LowMemoryLeavesTheResultAsItWas) {
  setFreeMemory(5999);
  for (auto function : {bigLn, bigExp}) {
    Text result = "kept";
    function(context(), "2", result, OnF1::Ends);
    EXPECT_EQ(result, "kept");
  }
}

TEST_F(LnExpTest, ExactlySixThousandBytesIsEnough) {
  setFreeMemory(6000);
  EXPECT_EQ(ln("2"), ".693147180559945");
}

}  // namespace
}  // namespace formulon::bignum::testing
