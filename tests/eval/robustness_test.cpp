#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "eval/eval_fixture.h"

namespace formulon::eval {
namespace {

using testing::EvalFixture;

std::string repeat(const std::string& piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

// The lines the random formulas may reach; each refers only to lines above it, so no formula
// can start a loop, and none grows the sheet (lastLine is at the end) or shows a value.
void fillSheet(App& app) {
  auto& text = app.sheet.lineText;
  text[1] = "ff+1";
  text[2] =
      "u(f)+\x9C"
      "2";
  text[3] = "w2*x";
  text[4] = "j1+y:lbl";
  text[6] = "@*2:fn";
  text[12] = "(x+1)>x 0";
  text[20] =
      "\x9C"
      "13+$fn 3";
  app.state.lastLine = LastLineIndex;
}

void expectAllFinite(EvalFixture& f, double result, const std::string& formula) {
  const Registers& r = f.app().registers;
  EXPECT_TRUE(std::isfinite(result)) << formula;
  EXPECT_TRUE(std::isfinite(f.x) && std::isfinite(f.y)) << formula;
  EXPECT_TRUE(std::isfinite(r.regZ) && std::isfinite(r.regF)) << formula;
  for (double v : r.upperRegs) EXPECT_TRUE(std::isfinite(v)) << formula;
  for (int i = 0; i < 40; ++i) {
    EXPECT_TRUE(std::isfinite(f.app().sheet.lineValue[static_cast<std::size_t>(i)])) << formula;
    EXPECT_LE(f.app().sheet.lineText[static_cast<std::size_t>(i)].size(), LineCapacity);
  }
  EXPECT_EQ(f.app().references.nestingDepth, 0) << formula;
}

TEST(Robustness, HostileTextsStayInsideTheStacks) {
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
      repeat("\x9C", 90) + "3",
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
    EvalFixture f;
    fillSheet(f.app());
    expectAllFinite(f, f.evaluate(text), text);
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
  const std::string alphabet =
      "0123456789.,+-*/^()[]{}<=>;:'\"$#!?\\|xyzfA@BvmpqrdsctaklnegijuwhobE \x9C\x9F\xE4\x86\x89";
  std::mt19937 random(20240601);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 40);
  for (int round = 0; round < 3000; ++round) {
    std::string formula;
    for (int i = length(random); i > 0; --i) formula += alphabet[pick(random)];
    EvalFixture f;
    fillSheet(f.app());
    f.app().state.extMode = static_cast<std::int16_t>(round % 3);
    f.x = 3;
    f.y = -2;
    expectAllFinite(f, f.evaluate(formula), formula);
  }
}

}  // namespace
}  // namespace formulon::eval
