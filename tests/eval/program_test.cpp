// The compiled program of a text is kept while the same text is evaluated again (a loop's line,
// a line referred to on every pass): whatever changes what a text means must have it compiled
// anew.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "eval/eval_fixture.h"

namespace formulon::eval {
namespace {

using testing::closeTo;
using testing::EvalFixture;
using testing::repeat;

TEST(Program, TheSameTextInAnotherNameExtensionModeIsReadAnew) {
  EvalFixture f;
  for (const int mode : {0, 1, 0, 2}) {
    f.app().state.extMode = static_cast<std::int16_t>(mode);
    const double expected = mode == 0 ? std::sin(3 * DegToRad) : 0.5;  // s(i(n(30))) or sin 30
    EXPECT_TRUE(closeTo(f.evaluate(std::string("sin30")), expected)) << mode;
  }
}

TEST(Program, ALineReferredToIsReadAnewWhenItsTextChanged) {
  EvalFixture f;
  f.app().state.lastLine = 10;
  f.x = 5;
  for (const auto& [text, expected] : {std::pair{"2x", 10.0}, {"3x", 15.0}, {"2x", 10.0}}) {
    f.app().sheet.line(6) = text;
    EXPECT_EQ(f.evaluate(testing::cp437("£7")), expected) << text;
  }
}

TEST(Program, TheShowCommandRewritesTheSameTextAgain) {
  EvalFixture f;
  for (int round = 0; round < 2; ++round) {
    Text text = "2+3?";
    EXPECT_EQ(f.evaluate(text), 5);
    EXPECT_EQ(text, "2+3?d'=  5") << round;
  }
}

// 5000 terms are compiled in parts; 20000 bracketed ones pass the size at which a program starts
// anew, in the middle of a run. Each is evaluated twice, the second time with what the first left.
TEST(Program, TextsLongerThanOnePartOfTheProgram) {
  EvalFixture f;
  const std::string sum = repeat("1+", 5000) + "1";
  const std::string terms = repeat("+(1+1)", 20000);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(f.evaluate(sum), 5001) << round;
    EXPECT_EQ(f.evaluate(terms), 40000) << round;
  }
  EXPECT_TRUE(f.sounds().empty());
}

// Text memory runs out while the label's name is read, before the program of the text is whole:
// the evaluation unwinds (to the memory-full recovery), and the same text evaluated again with
// memory to spare is compiled anew.
TEST(Program, AnEvaluationCutShortByFullTextMemoryLeavesNoHalfProgram) {
  EvalFixture f;
  f.app().state.lastLine = 10;
  f.app().sheet.line(4) = ":abcdefghijklmnopqrst";
  const std::string formula = "$abcdefghijklmnopqrst#";  // the number of the labelled line
  {
    formulon::testing::ScopedTextMemory pool(1 << 16);
    Text filler;
    // Room for the formula and the evaluation's copy of it, not for the name as well.
    const auto copies = 2 * static_cast<std::int64_t>(formula.size() + 1);
    formulon::testing::leaveFreeTextMemory(filler, copies + 8);
    EXPECT_THROW(f.evaluate(formula), TextPoolExhausted);
  }
  EXPECT_EQ(f.evaluate(formula), 5);
}

}  // namespace
}  // namespace formulon::eval
