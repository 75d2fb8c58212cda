#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "bignum/digits.h"
#include "function_fixture.h"

namespace formulon::bignum::testing {
namespace {

using TrigTest = BigFunctionTest;

struct Case {
  const char* name;
  char kind;
  const char* argument;
  const char* expected;
};

// Angles of up to 20 characters: answers of 20 characters, a sign from the reflections in front.
constexpr Case TrigCases[] = {
    {"sine_30_exact", 's', "30", "0.500000000000000000"},
    {"negative_angle", 's', "-30", "-0.500000000000000000"},
    {"sine_150_exact", 's', "150", "0.500000000000000000"},
    {"sine_210_exact", 's', "210", "-0.500000000000000000"},
    {"sine_90", 's', "90", "1.000000000000000000"},
    {"sine_270", 's', "270", "-1.000000000000000000"},
    {"cosine_60_exact", 'c', "60.0", "0.500000000000000000"},
    {"cosine_120_exact", 'c', "120", "-0.500000000000000000"},
    {"cosine_300_exact", 'c', "300", "0.500000000000000000"},
    {"cosine_180_negative", 'c', "180", "-1.000000000000000000"},
    {"sine_180_empty_sign", 's', "180", "0.000000000000000000"},
    {"sine_360_zero_without_minus", 's', "360", "0.000000000000000000"},
    {"sine_minus_180_zero", 's', "-180", "0.000000000000000000"},
    {"cosine_90", 'c', "90", "0.000000000000000000"},
    {"tangent_0_all_zeros", 'T', "0", "0.000000000000000000"},
    {"tangent_180_all_zeros", 'T', "180", "0.000000000000000000"},
    {"tangent_45", 'T', "45", "1.000000000000000000"},
    {"tangent_135", 'T', "135", "-1.000000000000000000"},
    {"tangent_225", 'T', "225", "1.000000000000000000"},
    // A minus zero is zero.
    {"cosine_of_minus_zero", 'c', "-0", "1.000000000000000000"},
    {"sine_of_minus_zero", 's', "-0.0", "0.000000000000000000"},
    {"tangent_of_minus_zero", 'T', "-0", "0.000000000000000000"},
    // Truncated, not rounded: the true value is 0.86602540378443864676...
    {"sine_60_truncated", 's', "60", "0.866025403784438646"},
    {"tangent_of_a_small_angle", 'T', ".000001", "0.000000017453292519"},
    {"tangent_near_90_every_digit", 'T', "89.9999999999", "572957795130.8232087"},
    // The integer digits of a tangent very near 90 degrees leave no room for the point.
    {"tangent_nearer_90", 'T', "89.99999999999999999999", "5729577951308232087679."},
    // A hair past a turn reads as 360 and is reflected as such: the reflection's minus sign
    // and the value's own cancel, and the magnitude keeps its 20 characters.
    {"just_past_a_turn", 's', "360.0000000000001", "0.000000000000001745"},
    {"tangent_just_past_a_turn", 'T', "360.0000000000001", "0.000000000000001745"},
    // A hair past 90 or 180 degrees reads as that angle and is not reflected: the value is
    // negative on its own, and its minus sign is one of the 20 characters.
    {"cosine_just_past_a_right_angle", 'c', "90.0000000000001", "-0.00000000000000174"},
    {"sine_just_past_180", 's', "180.0000000000001", "-0.00000000000000174"},
    {"cosine_a_longer_hair_past_90", 'c', "90.000000000000000000000004356",
     "-0.000000000000000000000000076"},
};

TEST_F(TrigTest, TrigTable) {
  for (const Case& c : TrigCases) {
    EXPECT_EQ(trig(c.argument, c.kind), c.expected) << c.name;
  }
  EXPECT_EQ(beeps(), 0);
}

TEST_F(TrigTest, FullTurnsAreRemovedExactly) {
  const std::pair<const char*, const char*> same[] = {
      {"400", "40"}, {"-400", "320"}, {"370.5", "10.5"}, {"-370.5", "349.5"}, {"1000030", "310"}};
  for (const auto& [angle, reduced] : same) {
    for (char kind : {'s', 'c', 'T'}) {
      EXPECT_EQ(trig(angle, kind), trig(reduced, kind)) << kind << angle;
    }
  }
}

TEST_F(TrigTest, TangentOfARightAngleIsNinesWithABeep) {
  EXPECT_EQ(trig("90", 'T'), Text(20, '9'));
  EXPECT_EQ(trig("270", 'T'), "-" + Text(20, '9'));
  EXPECT_EQ(trig(writtenTo("-90", 300), 'T'), "-" + Text(300, '9'));
  EXPECT_EQ(beeps(), 3);
}

// A function of a shape of angles; with sign Counted its negative values are so on their own.
struct TrigCase {
  char kind;
  Shape shape;
  MinusSign sign = MinusSign::InFront;
};

// A number that reads as its head in its first 14 characters and lies a hair beyond it.
Text aHairPast(const char* head, int length) {
  return endingIn(head, '1', length);
}

TEST_F(TrueValueTest, TrigonometryIsTheTrueValueCutAtEveryLength) {
  const std::vector<TrigCase> cases = {
      {'s', {"sine_31", digits("31")}},
      {'c', {"cosine_123", digits("123.4")}},
      {'T', {"tangent_200", digits("200.5")}},
      {'s', {"negative_angle_of_turns", digits("-725.25")}},
      {'c', {"large_angle", digits("1000030.7")}},
      {'T', {"tangent_negative_near_360", digits("359.9")}},
      {'s', {"sine_of_a_tiny_angle", [](int n) { return endingIn("0.0000001", '3', n); }}},
      {'T', {"tangent_of_a_tiny_angle", [](int n) { return endingIn("-0.00001", '7', n); }}},
      {'T', {"tangent_near_90", [](int n) { return filledTo("89.", '9', n); }}},
      {'c', {"cosine_near_90", [](int n) { return filledTo("89.", '9', n); }}},
      {'c', {"cosine_near_270", [](int n) { return filledTo("269.", '9', n); }}},
      {'s', {"sine_near_90", [](int n) { return filledTo("89.", '9', n); }, true}},
      {'c', {"cosine_near_180", [](int n) { return filledTo("179.", '9', n); }, true}},
      {'c', {"cosine_near_0", [](int n) { return endingIn("0.", '1', n); }, true}},
      {'s',
       {"sine_a_hair_past_180", [](int n) { return aHairPast("180", n); }},
       MinusSign::Counted},
      {'c',
       {"cosine_a_hair_past_90", [](int n) { return aHairPast("90", n); }},
       MinusSign::Counted},
      {'T',
       {"tangent_a_hair_past_90", [](int n) { return aHairPast("90", n); }},
       MinusSign::Counted},
      {'T', {"tangent_a_hair_past_360", [](int n) { return aHairPast("360", n); }}},
  };
  expectTrueAtEveryLength(
      cases, [this](const TrigCase& c, const Text& angle) { return trig(angle, c.kind); },
      [](const TrigCase& c, const Text& angle) { return trueTrig(c.kind, angle, c.sign); });
  EXPECT_EQ(beeps(), 0);
}

TEST_F(TrueValueTest, ExactTrigonometricValuesAtEveryLength) {
  for (int length : EveryLength) {
    const int decimals = length - 2;
    const Text half = "0.5" + zeros(decimals - 1);
    const Text one = "1." + zeros(decimals);
    EXPECT_EQ(trig(writtenTo("30", length), 's'), half) << length;
    EXPECT_EQ(trig(writtenTo("-330", length), 's'), half) << length;
    EXPECT_EQ(trig(writtenTo("60", length), 'c'), half) << length;
    EXPECT_EQ(trig(writtenTo("45", length), 'T'), one) << length;
    EXPECT_EQ(trig(writtenTo("-315", length), 'T'), one) << length;
    EXPECT_EQ(trig(writtenTo("180", length), 'c'), "-" + one) << length;
    const Text zero = "0." + zeros(decimals);
    EXPECT_EQ(trig(writtenTo("180", length), 's'), zero);
    EXPECT_EQ(trig(writtenTo("360", length), 's'), zero);
    EXPECT_EQ(trig(writtenTo("90", length), 'c'), zero);
    EXPECT_EQ(trig(writtenTo("0", length), 'T'), zero);
    EXPECT_EQ(trig(writtenTo("180", length), 'T'), zero);
  }
}

constexpr Case ArcCases[] = {
    {"arc_sine_of_one", 's', "1", "90.000000000000000000"},
    {"arc_sine_of_minus_one", 's', "-1", "-90.00000000000000000"},
    {"arc_sine_of_a_half_exact", 's', "0.5", "30.000000000000000000"},
    {"arc_cosine_of_zero", 'c', "0", "90.000000000000000000"},
    {"arc_cosine_of_one", 'c', "1", "0.0000000000000000000"},
    {"arc_cosine_of_minus_one", 'c', "-1", "180.00000000000000000"},
    {"arc_cosine_of_a_half_exact", 'c', ".5", "60.000000000000000000"},
    {"arc_cosine_of_negative", 'c', "-.5", "120.00000000000000000"},
    {"arc_tangent_of_one_exact", 't', "1", "45.000000000000000000"},
    {"arc_tangent_of_minus_one", 't', "-1", "-45.00000000000000000"},
    {"arc_tangent_by_complement", 't', "89", "89.356254285824619167"},
    {"arc_tangent_of_zero", 't', "0", "0.0000000000000000000"},
    {"arc_cosine_of_minus_zero", 'c', "-0", "90.000000000000000000"},
    {"arc_sine_of_minus_zero", 's', "-0", "0.0000000000000000000"},
    {"arc_tangent_of_a_small_value", 't', ".000001", "0.0000572957795130632"},
    // Text before a minus sign is not part of the number.
    {"arc_tangent_from_the_last_minus", 't', "1-10", "-84.28940686250035748"},
    {"arc_sine_outside", 's', "1.5", "..illegal argument"},
    {"arc_sine_outside_beyond_ten_characters", 's', "1.0000000001", "..illegal argument"},
    {"arc_cosine_outside_beyond_ten_characters", 'c', "-1.0000000001", "..illegal argument"},
    {"other_kind", 'x', "1", "xx=...??"},
    {"no_kind_letter", '\0', "1", "x=...??"},
};

TEST_F(TrigTest, ArcTable) {
  for (const Case& c : ArcCases) {
    EXPECT_EQ(arc(c.kind, c.argument), c.expected) << c.name;
  }
}

TEST_F(TrueValueTest, ArcsAreTheTrueValueCutAtEveryLength) {
  struct ArcCase {
    char kind;
    Shape shape;
  };
  const std::vector<ArcCase> cases = {
      {'s', {"arc_sine_half", digits(".5")}},
      {'c', {"arc_cosine_negative", digits("-.3")}},
      {'t', {"arc_tangent_two", digits("2")}},
      {'t', {"arc_tangent_by_complement", digits("89")}},
      {'s', {"arc_sine_of_a_tiny_value", [](int n) { return endingIn("-.0001", '9', n); }}},
      {'t', {"arc_tangent_of_a_huge_value", [](int n) { return "1" + zeros(n - 2) + "7"; }}},
      // Near 1 and -1, where 1 - x^2 cancels and the arc lies near 90, 0 or 180 degrees.
      {'s', {"arc_sine_near_one", [](int n) { return filledTo("0.", '9', n); }}},
      {'s', {"arc_sine_near_minus_one", [](int n) { return filledTo("-.", '9', n); }}},
      {'c', {"arc_cosine_near_one", [](int n) { return filledTo("0.", '9', n - 1) + "7"; }}},
      {'c', {"arc_cosine_near_minus_one", [](int n) { return filledTo("-.", '9', n); }}},
      {'c', {"arc_cosine_near_zero", [](int n) { return endingIn(".", '3', n); }}},
      {'t', {"arc_tangent_near_one", [](int n) { return endingIn("1", '1', n); }}},
  };
  expectTrueAtEveryLength(
      cases, [this](const ArcCase& c, const Text& value) { return arc(c.kind, value); },
      [](const ArcCase& c, const Text& value) { return trueArc(c.kind, value); });
}

TEST_F(TrueValueTest, ExactArcsAtEveryLength) {
  const std::vector<std::pair<Case, const char*>> exact = {
      {{"", 's', "1", ""}, "90"}, {{"", 's', "-1", ""}, "-90"}, {{"", 's', "-.5", ""}, "-30"},
      {{"", 'c', "0", ""}, "90"}, {{"", 'c', "-1", ""}, "180"}, {{"", 'c', "-.5", ""}, "120"},
      {{"", 'c', "1", ""}, "0"},  {{"", 't', "1", ""}, "45"},   {{"", 't', "-1", ""}, "-45"},
  };
  for (int length : EveryLength) {
    for (const auto& [c, degrees] : exact) {
      const Text argument = writtenTo(c.argument, length);
      // Four characters more than the cleaned argument, which loses a leading zero.
      const int characters = static_cast<int>(cleanNumber(context(), argument + ".").size()) + 4;
      Text expected = writtenTo(degrees, characters);
      EXPECT_EQ(arc(c.kind, argument), expected) << "a" << c.kind << c.argument << " " << length;
    }
  }
}

// Every round of a calculation ends in a polling point; F1 pressed at one of them ends it. The
// cosine a hair from -1 at 10,000 characters takes rounds of rising precision until its cut is
// decided: F1 ends it at the first round, a middle one or the last.
TEST_F(TrigTest, F1EndsTheCalculation) {
  const Text nearMinusOne = filledTo("179.", '9', 10000);
  const std::function<Text()> calculations[] = {[this] { return trig("31", 's'); },
                                                [this] { return arc('s', ".3"); },
                                                [&] { return trig(nearMinusOne, 'c'); }};
  int total = 0;
  for (const auto& calculation : calculations) {
    total = expectF1EndsIt(calculation, "'Counting interrupted");
  }
  EXPECT_GE(total, 6) << "the cosine near -1 needs rounds of rising precision";
  interruptedFlag = 1;  // bigTrig clears the flag on entry
  EXPECT_EQ(trig("30", 's'), "0.500000000000000000");
}

TEST_F(TrigTest, LowMemoryLeavesTheResultAsItWas) {
  setFreeMemory(100);
  Text result = "kept";
  bigTrig(context(), "30", 's', result);
  bigArc(context(), 's', ".5", result);
  EXPECT_EQ(result, "kept");
}

}  // namespace
}  // namespace formulon::bignum::testing
