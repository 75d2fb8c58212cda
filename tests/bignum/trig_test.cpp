#include <functional>
#include <utility>
#include <vector>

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

// Angles of up to 20 characters: P = 25, results of 20 characters plus a sign.
constexpr Case TrigCases[] = {
    {"sine_30_truncated", 's', "30", "0.499999999999999999"},
    {"negative_angle", 's', "-30", "-0.499999999999999999"},
    {"cosine_180_negative", 'c', "180", "-1.000000000000000000"},
    {"sine_180_empty_sign", 's', "180", "0.000000000000000000"},
    {"sine_360_zero_without_minus", 's', "360", "0.000000000000000000"},
    {"cosine_90", 'c', "90", "0.000000000000000000"},
    {"tangent_0_all_zeros", 'T', "0", "0.000000000000000000"},
    {"tangent_180_all_zeros", 'T', "180", "0.000000000000000000"},
    {"tangent_45", 'T', "45", "1.000000000000000000"},
    {"tangent_of_a_small_angle", 'T', ".000001", "0.000000017453292519"},
    {"tangent_near_90_every_digit", 'T', "89.9999999999", "572957795130.8232087"},
    // The hair past a turn comes out of the reductions as a hair below 0 degrees; its sign does
    // not take one of the 20 characters.
    {"just_past_a_turn", 's', "360.0000000000001", "0.000000000000001745"},
    {"tangent_just_past_a_turn", 'T', "360.0000000000001", "0.000000000000001745"},
    {"cosine_just_past_a_right_angle", 'c', "90.0000000000001", "-0.000000000000001745"},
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
  EXPECT_EQ(beeps(), 2);
}

TEST_F(TrigTest, AngleCacheHoldsTheReducedAngleAndItsCosine) {
  trig("30", 'c');
  EXPECT_EQ(textOf(caches().lastAngle), "30.000000");
  EXPECT_EQ(textOf(caches().lastAngleCos).substr(0, 22), "0.86602540378443864676");
  trig("150", 's');  // the sine of 150 is the cosine of 60
  EXPECT_EQ(textOf(caches().lastAngle), "60.000000");
  // Mode 2 goes on from the cached angle with the series alone, as the arc's Newton steps do
  // with angles of full length.
  trig(writtenTo("30", 30), 'c');
  Text continued;
  bigTrig(context(), writtenTo("30.05", 30), 'c', continued, 2);
  EXPECT_EQ(continued, trig(writtenTo("30.05", 30), 'c'));
}

TEST_F(TrigTest, SeriesThatDoesNotSettleIsMarked) {
  Text delta = "5000.";
  Text cosine = "1." + zeros(25);
  cosShift(context(), delta, cosine, 25);
  EXPECT_EQ(cosine.size(), 20u);
  EXPECT_EQ(cosine.substr(17), "???");
  EXPECT_EQ(beeps(), 1);
}

constexpr Case ArcCases[] = {
    {"arc_sine_of_one", 's', "1", "90.000000000000000000"},
    {"arc_sine_of_minus_one", 's', "-1", "-90.00000000000000000"},
    {"arc_cosine_of_zero", 'c', "0", "90.000000000000000000"},
    {"arc_cosine_of_one", 'c', "1", "0.0000000000000000000"},
    {"arc_cosine_of_minus_one", 'c', "-1", "180.00000000000000000"},
    {"arc_cosine_of_negative", 'c', "-.5", "120.00000000000000000"},
    {"arc_tangent_by_complement", 't', "89", "89.356254285824619167"},
    {"arc_tangent_of_zero", 't', "0", "0.0000000000000000000"},
    {"arc_tangent_of_a_small_value", 't', ".000001", "0.0000572957795130632"},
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

// Angles a hair away from 0, 90, 180 or 360 read as those values in 64-bit floats, and the
// reductions can leave them a hair below 0; the Newton steps towards an arc of almost 0 or 180
// degrees pass such angles. Continued from the angle cache, the cosine must still be right.
TEST_F(TrigTest, AnglesAHairBelowAReductionPoint) {
  // 90 - 5.7295779513...e-249 degrees, through the complement and tangents of tiny angles.
  EXPECT_EQ(arc('t', "1" + zeros(250)), "89." + Text(248, '9') + "42704");
  const Text hair = zeros(45) + "29140304046332762176193464384114282007989805769131";
  const Text next = zeros(141) + "25125558081667053219570993963658909660447438763589";
  const std::pair<Text, Text> steps[] = {
      {"-." + hair, "." + next},
      {"180." + hair, "179." + Text(141, '9') + "74874441918332946780429006036341090339552"},
      {"360." + hair, "-." + next},
  };
  for (const auto& [from, to] : steps) {
    trig(writtenTo(from, 260), 'T');
    Text continued;
    bigTrig(context(), writtenTo(to, 260), 'T', continued, 2);
    EXPECT_EQ(continued, trig(writtenTo(to, 260), 'T')) << from.substr(0, 6);
  }
  // The sine of 90 and a hair is the cosine of a hair.
  EXPECT_EQ(trig("90.0000000000001", 's'), trig("0.0000000000001", 'c'));
}

// For a large argument the 64-bit start can be a zero of the tangent itself (the arc tangent of
// -3e23 comes out as exactly -90, so the steps start at 180): the tangent there is 0, the
// second-order term with it, and the step still has its third-order error.
TEST_F(TrigTest, NewtonStepsFromAZeroOfTheTangent) {
  for (const Text& large : {Text("299921000000000000000000"), "3" + zeros(30)}) {
    const Text argument = writtenTo(large, 120);
    const Text positive = arc('t', argument);
    EXPECT_EQ(arc('t', "-" + argument), "-" + positive) << large;
  }
  // The first step from 180 degrees leaves a cached angle of 0 behind.
  const Text from = writtenTo("180", 125);
  const Text to = writtenTo("179." + Text(21, '9') + "80896376208040677086033270489860606515", 125);
  trig(from, 'T');
  Text continued;
  bigTrig(context(), to, 'T', continued, 2);
  EXPECT_EQ(continued, trig(to, 'T'));
}

TEST_F(TrigTest, ArcShowsItsProgressInTheAnswerLine) {
  std::vector<std::pair<Text, int>> shown;
  context().hooks.showProgress = [&](int line, const Text& text, int column) {
    EXPECT_EQ(line, 7);
    shown.emplace_back(text, column);
  };
  Text result;
  bigArc(context(), 't', writtenTo("2", 60), result, 7);
  ASSERT_GE(shown.size(), 3u);
  // Step i shows the first 8i^2 + 10 characters of the angle so far and " ...".
  EXPECT_EQ(shown[0].first.substr(0, 14), " 63.4349488229");  // the 64-bit start value
  EXPECT_EQ(shown[0].second, 18);
  EXPECT_EQ(shown[1].second, 42);
  EXPECT_EQ(shown[1].first.size(), 46u);
  EXPECT_EQ(shown[1].first.substr(0, 25), result.substr(0, 25));
  EXPECT_EQ(shown[1].first.substr(42), " ...");
  EXPECT_EQ(shown.back().second, 1);
}

// Every step of the bisection, of the series and of the Newton steps polls F1: pressed at the
// first, a middle or the last of them, it ends the calculation.
TEST_F(TrigTest, F1EndsTheCalculation) {
  const std::function<Text()> calculations[] = {[this] { return trig("31", 's'); },
                                                [this] { return arc('s', ".5"); }};
  for (const auto& calculation : calculations) {
    caches().bisections.clear();
    pressF1AtPoll(0);
    polls = 0;
    const Text answer = calculation();
    const int total = polls;
    // The first poll is the cleaning of the argument, before the flag is cleared.
    for (int poll : {2, total / 2, total}) {
      caches().bisections.clear();
      test.app.state.interrupted = 0;
      polls = 0;
      pressF1AtPoll(poll);
      EXPECT_EQ(calculation(), "'Counting interrupted") << poll << " of " << total;
    }
    test.app.state.interrupted = 0;
    polls = 0;
    pressF1AtPoll(0);
    EXPECT_EQ(calculation(), answer);
  }
  test.app.state.interrupted = 1;  // bigTrig clears the flag on entry
  EXPECT_EQ(trig("30", 's'), "0.499999999999999999");
}

// Every Newton step checks the memory, as every tangent used to.
TEST_F(TrigTest, LowMemoryDuringTheNewtonStepsLeavesTheResultAsItWas) {
  int checks = 0;
  context().hooks.checkMemory = [&checks] { return ++checks <= 2 ? 7000.0 : 100.0; };
  Text result = "kept";
  bigArc(context(), 's', writtenTo(".5", 100), result, 0);
  EXPECT_EQ(result, "kept");
  EXPECT_EQ(checks, 3);  // on entry, before the first step and before the second
}

TEST_F(TrigTest, LowMemoryLeavesTheResultAsItWas) {
  setFreeMemory(100);
  Text result = "kept";
  bigTrig(context(), "30", 's', result, 0);
  bigArc(context(), 's', ".5", result, 0);
  EXPECT_EQ(result, "kept");
}

}  // namespace
}  // namespace formulon::bignum::testing
