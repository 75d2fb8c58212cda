/*
 * Feeds broken, oversized and random formulas to the evaluator over a sheet filled by
 * fillFormulaSheet, and lets leftSound judge the state, the result, x and y afterwards. Those
 * tests fix no particular result; two others pin down exact behaviour at the bracket limit and on
 * overflow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "eval/eval_fixture.h"
#include "eval/formula_sheet.h"

namespace formulon::eval {
namespace {

using testing::EvalFixture;
using testing::fillFormulaSheet;
using testing::leftSound;
using testing::repeat;

void expectLeftSound(EvalFixture& f, double result, const std::string& formula) {
  EXPECT_TRUE(leftSound(f.app(), result, f.x, f.y)) << formula;
}

TEST(Robustness, HostileTextsStayInsideTheStacks) {
  // The text with control characters is written as two literals because a hex escape takes in
  // every hex digit after it: \x12 followed directly by 2 would be read as one escape.
  const std::string texts[] = {
      repeat("(", 200) + "2",
      repeat(")", 200),
      repeat("s", 200) + "5",
      repeat("-", 300) + "1",
      repeat("^", 100),
      repeat("2^", 100),
      repeat("A=", 100),
      repeat("==", 100),
      repeat(">", 100) + "5",
      repeat("(2+", 100),
      repeat("2)", 100),
      testing::cp437(repeat("£", 90) + "3"),
      repeat(";", 90) + "3",
      repeat("!", 50),
      "/2s",
      "/2$s",
      "/s-",
      "^2+3",
      ")^2",
      "(A=(B=(C=3",
      "2?",
      "?",
      "=",
      "A=",
      "$",
      "\"",
      "\x11\x12"
      "2\x11",
      "h",
      "1e999",
      std::string(400, '9'),
      "." + std::string(400, '9'),
      "10^100*10^100*10^100*10^100/0/0",
      "(10^100*10^100*10)(10^100*10^100*10)",
  };
  for (const std::string& text : texts) {
    // A new fixture per text keeps stores and sounds of one from reaching the next.
    EvalFixture f;
    fillFormulaSheet(f.app());
    expectLeftSound(f, f.evaluate(text), text);
  }
}

TEST(Robustness, DeepestBalancedBracketsWithoutABeep) {
  EvalFixture f;
  EXPECT_EQ(f.evaluate(repeat("(", 79) + "2" + repeat(")", 79)), 2);
  EXPECT_TRUE(f.sounds().empty());
  EvalFixture deeper;
  deeper.evaluate(repeat("(", 81) + "2" + repeat(")", 81));
  EXPECT_FALSE(deeper.sounds().empty());  // the stack limit refuses the 81st level
}

TEST(Robustness, OverflowingStepHasNoEffect) {
  EvalFixture f;
  f.x = ValueCeiling;
  f.y = 1e150;
  EXPECT_EQ(f.evaluate(std::string("xy")), 1e150);  // the product is not finite: the factor stays
}

TEST(Robustness, RandomFormulasKeepEveryValueFinite) {
  // Converted to one byte per character, so that a random index always picks a whole character and
  // never half of a UTF-8 sequence.
  const std::string alphabet =
      testing::cp437("0123456789.,+-*/^()[]{}<=>;:'\"$#!?\\|xyzfA@BvmpqrdsctaklnegijuwhobE £ƒΣåë");
  std::mt19937 random(20240601);
  // Both bounds of the distribution are inclusive, hence the -1. The mapping from seed to picks is
  // left to the standard library, so another library may produce other formulas.
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 40);
  for (int round = 0; round < 3000; ++round) {
    std::string formula;
    for (int i = length(random); i > 0; --i) formula += alphabet[pick(random)];
    EvalFixture f;
    fillFormulaSheet(f.app());
    // Cycles through name extension modes 0, 1 and 2, 1000 rounds each.
    f.app().state.extMode = static_cast<std::int16_t>(round % 3);
    f.x = 3;
    f.y = -2;
    expectLeftSound(f, f.evaluate(formula), formula);
  }
}

}  // namespace
}  // namespace formulon::eval
