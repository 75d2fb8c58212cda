#include <gtest/gtest.h>

#include "eval/eval_fixture.h"
#include "platform/glyphs.h"

namespace formulon::eval {
namespace {

using testing::EvalFixture;
using testing::Sounds;

const Sounds Beep = {"beep"};

// A sheet whose lines are numbered as the user sees them (line n is index n - 1).
struct SheetFixture : EvalFixture {
  Text& text(int number) { return app().sheet.line(number - 1); }
  double& value(int number) { return app().sheet.value(number - 1); }
  void line(int number, const char* formula) {
    text(number) = testing::cp437Text(formula);
    app().state.lastLine = std::max(app().state.lastLine, static_cast<std::int16_t>(number - 1));
  }
  // Enter on the line, as the main loop evaluates it: the line's value slot and x, y.
  double enter(int number) {
    app().state.currentLine = static_cast<std::int16_t>(number - 1);
    evaluateFormula(app(), text(number), value(number), app().registers.regX, app().registers.regY);
    return value(number);
  }
};

struct ReferenceCase {
  const char* name;
  const char* formula;
  double value;
  double f;  // register f afterwards
  Sounds sounds = {};
};

void PrintTo(const ReferenceCase& c, std::ostream* out) {
  *out << c.name;  // a formula's bytes would break the test listing
}

// Evaluated on line 1 with x = 4, f = 1, over the sheet below.
class LineReference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(LineReference, EvaluatesTheReferencedLineAfresh) {
  const ReferenceCase& c = GetParam();
  SheetFixture s;
  s.line(2, "ff");
  s.line(3, "f+1");
  s.line(5, "3+4");
  s.line(7, "@*10+f:loop");
  s.line(9, "#");
  s.line(15, "'x:hidden");
  s.line(20, "@+1:far");
  s.line(30, "");
  s.text(1) = ":first";
  s.x = 4;
  s.app().registers.regF = 1;
  const double value = s.evaluate(testing::cp437(c.formula));
  EXPECT_DOUBLE_EQ(value, c.value) << c.formula;
  EXPECT_DOUBLE_EQ(s.app().registers.regF, c.f) << c.formula;
  EXPECT_EQ(s.sounds(), c.sounds) << c.formula;
  EXPECT_EQ(s.app().references.nestingDepth, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineReference,
    ::testing::Values(
        ReferenceCase{"LineOneIsJustANumber", "3£1", 3, 1},
        ReferenceCase{"LineZeroIsJustANumber", "£0", EmptyValue, 1},
        ReferenceCase{"Line2001IsJustANumber", "£2001", 2001, 1},
        ReferenceCase{"LastReachableLine", "£2000", EmptyValue, 1},
        ReferenceCase{"ProductWithALine", "2£5", 14, 1},
        ReferenceCase{"LineFunctionTakesItsArgumentInF", "u3", 9, 3},
        ReferenceCase{"LineFunctionOfABracket", "w(2+5)", 8, 7},
        ReferenceCase{"TinyArgumentOfALineFunctionIsHeldAtTheFloor", "ue-300", EmptyValue,
                      EmptyValue, Beep},
        ReferenceCase{"StoreInAtBeforeTheLine", "£(7;x)", 41, 1},
        ReferenceCase{"LineNumberInsideAReferencedLine", "£9", 9, 1},
        ReferenceCase{"AtHoldsTheReferencedValue", "£5+@", 14, 1},
        ReferenceCase{"HelpLineComparisonOfLines", "£2==£2", -1, 1},
        ReferenceCase{"LabelNumber", "$loop#", 7, 1},
        ReferenceCase{"LabelNumberWithQuote", "\"loop#", 7, 1},
        ReferenceCase{"LabelNumberAfterBlanks", "$  loop#", 7, 1},
        ReferenceCase{"EmptyLabelNumberIsTheLineBelowTheCursor", "$#", 2, 1},
        ReferenceCase{"LabelAfterApostropheIsNoLabel", "$hidden#", EmptyValue, 1, Beep},
        ReferenceCase{"LabelOnLineOneIsNeverFound", "$first#", EmptyValue, 1, Beep},
        ReferenceCase{"LabelOfALineAbove11IsItsValue", "$far", 1 + EmptyValue, 1},
        ReferenceCase{"LabelWithStoreInAt", "$far;x)", 5, 1},
        ReferenceCase{"LabelOfLines2To11IsALineFunction", "$loop 5", 5 + 10 * EmptyValue, 5},
        ReferenceCase{"LabelEndsAtPlus", "$far+1", 2, 1},
        ReferenceCase{"LabelEndsAtMinus", "$far-3", -2, 1},
        ReferenceCase{"LabelEndsAtSlash", "$far/2", 0.5, 1},
        // Each reference leaves its value in @, so line 20 counts up: 1*2 + 2*3 + 3*4.
        ReferenceCase{"LabelEndsAtClosingBrackets", "[$far]2+{$far}3+($far)4", 20, 1},
        ReferenceCase{"LabelEndsAtStore", "$far>B", 1, 1},
        ReferenceCase{"LabelEndsAtPower", "$far^2", 1, 1},
        ReferenceCase{"LabelEndsAtPound", "$far£5", 7, 1},
        ReferenceCase{"OpeningBracketAfterTheNameEndsIt", "$far(2)", 2, 1},
        ReferenceCase{"LabelEndsAtStar", "$far*3", 3, 1},
        ReferenceCase{"LabelEndsAtBar", "$far|-3", 3, 1},
        ReferenceCase{"LabelEndsAtQuote", "$far\"3", 3, 1},
        ReferenceCase{"LabelEndsAtBlank", "$far 3", 3, 1},
        ReferenceCase{"BracketDirectlyAfterQuoteIsSkipped", "$(far+1", 2, 1},
        ReferenceCase{"UnknownLabel", "$nothing+3", 3, 1, Beep},
        ReferenceCase{"EmptyLabel", "$+3", 3, 1, Beep}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(LineReference, StoreWritesTheNumberTextInFrontOfTheLine) {
  const struct {
    const char* formula;
    double value;
    const char* line10;
  } cases[] = {
      {"5>£10", 5, " 5 +x"},
      {"2-3>£10", -1, "-3 +x"},
      {"1/0>£10", 1e99, " 1*10^+099 +x"},
      {"u5>£10", EmptyValue, " 1*10^-099 +x"},  // line 2 is empty
  };
  for (const auto& c : cases) {
    SheetFixture s;
    s.line(10, "+x");
    s.line(12, "");
    EXPECT_DOUBLE_EQ(s.evaluate(testing::cp437(c.formula)), c.value) << c.formula;
    EXPECT_EQ(s.text(10), c.line10) << c.formula;
    EXPECT_TRUE(s.sounds().empty()) << c.formula;
    EXPECT_EQ(s.app().state.lastLine, 11);
  }
}

TEST(LineReference, StoreThatWouldOverfillALineHasNoEffect) {
  SheetFixture s;
  s.line(12, "");
  s.text(10) = Text(LineCapacity - 2, 'x');
  EXPECT_EQ(s.evaluate(testing::cp437("5>£10")), 5);
  EXPECT_EQ(s.text(10), Text(LineCapacity - 2, 'x'));
  EXPECT_EQ(s.evaluate(testing::cp437("5>£11")), 5);
  EXPECT_EQ(s.text(11), " 5 ");
}

TEST(LineReference, StoreIntoItsOwnLineReadsTheTextItStartedWith) {
  SheetFixture s;
  s.line(10, "5>£10+1");
  EXPECT_EQ(s.enter(10), 6);
  EXPECT_EQ(s.text(10), testing::cp437Text(" 5 5>£10+1"));
}

TEST(LineReference, StoreFarBeyondTheLastLineGrowsTheSheet) {
  SheetFixture s;
  s.line(6, "7>£1500");
  s.enter(6);
  EXPECT_EQ(s.app().state.lastLine, 1500);
  EXPECT_EQ(s.text(6), "< memory was expanded to line 1501 >");
  EXPECT_EQ(s.text(7), testing::cp437Text("7>£1500"));
  EXPECT_EQ(s.text(1501), " 7 ");
  EXPECT_EQ(s.sounds(), (Sounds{"tone 400 5"}));
}

TEST(LineReference, SelfReferenceLoopsUntilTheLineNumberLeavesTheSheet) {
  const struct {
    const char* loop;
    Sounds sounds;
  } cases[] = {
      {"(x+1)>x0+£(-5(x<10))", {}},
      // The end closes the open bracket, reaches the self-reference and goes on looping; the
      // level left open beeps when the loop at depth 1 is over and again at depth 0.
      {"(x+1)>x0+£(-5(x<10)", {"beep", "beep"}},
  };
  for (const auto& c : cases) {
    SheetFixture s;
    s.line(5, c.loop);
    s.app().registers.regX = 0;
    s.enter(5);
    EXPECT_EQ(s.app().registers.regX, 10) << c.loop;
    EXPECT_EQ(s.app().references.nestingDepth, 0);
    EXPECT_FALSE(s.app().events.f1Enabled);
    EXPECT_EQ(s.sounds(), c.sounds) << c.loop;
  }
}

TEST(LineReference, MutualReferencesStopAtTheNestingLimit) {
  SheetFixture s;
  s.line(3, "£4");
  s.line(4, "£3");
  s.enter(3);
  EXPECT_EQ(s.text(3), testing::cp437Text("£4"));
  EXPECT_EQ(s.text(4), "'< Nested loop limit 99 was exceeded >");
  EXPECT_EQ(s.text(5), testing::cp437Text("£3"));
  EXPECT_EQ(s.sounds(), (Sounds{"play L8N50"}));
  EXPECT_EQ(s.app().state.interrupted, 1);
  EXPECT_EQ(s.app().references.nestingDepth, 0);
  // Until the editor clears the flag, evaluations return at once.
  double result = 99;
  Text formula = "2+3";
  evaluateFormula(s.app(), formula, result, s.x, s.y);
  EXPECT_EQ(result, 99);
}

TEST(LineReference, LabelJumpEndsTheEvaluationAndAsksForTheSearch) {
  SheetFixture s;
  s.line(8, "2:loop");
  s.app().state.currentLine = 3;
  s.app().registers.upperRegs[0] = 5;
  double result = 99;
  Text formula = "1+$loop:+4";
  EXPECT_EQ(evaluateFormula(s.app(), formula, result, s.x, s.y), Completion::LabelJump);
  EXPECT_EQ(result, 99);
  EXPECT_EQ(s.app().registers.upperRegs[0], 5);
  EXPECT_EQ(s.app().state.findText, "loop");
  EXPECT_EQ(s.app().state.currentLine, 4);
}

// A jump asked for by a line that the formula refers to is reported by the formula's own
// evaluation, so that Enter on the formula searches for the label.
TEST(LineReference, LabelJumpInAReferredLineIsReportedByTheFormula) {
  SheetFixture s;
  s.line(8, "2:loop");
  s.line(5, "$loop:");
  double result = 0;
  Text formula = testing::cp437Text("1+£5");
  EXPECT_EQ(evaluateFormula(s.app(), formula, result, s.x, s.y), Completion::LabelJump);
  Text plain = "1+2";
  EXPECT_EQ(evaluateFormula(s.app(), plain, result, s.x, s.y), Completion::Finished);
}

TEST(LineReference, LabelsAreRefusedOneLevelBeforeTheLimit) {
  SheetFixture s;
  s.line(20, "5:far");
  s.app().references.nestingDepth = 99;
  EXPECT_EQ(s.evaluate(testing::cp437("$far")), EmptyValue);
  EXPECT_EQ(s.sounds(), Beep);
}

TEST(LineReference, EvaluationsReturnAtOnceWhenInterruptedOrTooDeep) {
  SheetFixture s;
  double result = 99;
  Text formula = "2+3";
  s.app().references.nestingDepth = 101;
  evaluateFormula(s.app(), formula, result, s.x, s.y);
  EXPECT_EQ(result, 99);
  s.app().references.nestingDepth = 100;
  evaluateFormula(s.app(), formula, result, s.x, s.y);
  EXPECT_EQ(result, 5);
}

TEST(RunningTotal, AddsTheRestOfTheLineToF) {
  const struct {
    const char* formula;
    double f;
  } cases[] = {
      {"Σ2+3", 6},
      {"7Σ2+3", 6},  // what stood before is dropped
      {"ΣΣ2", 3},
  };
  for (const auto& c : cases) {
    SheetFixture s;
    s.app().registers.regF = 1;
    EXPECT_EQ(s.evaluate(testing::cp437(c.formula)), c.f) << c.formula;
    EXPECT_EQ(s.app().registers.regF, c.f);
    EXPECT_EQ(s.app().registers.upperRegs[0], c.f);
  }
}

TEST(RunningTotal, ShowInsideTheTotalLeavesTheLineAsItIs) {
  SheetFixture s;
  s.app().registers.regF = 1;
  s.line(4, "Σ2?h");
  s.enter(4);
  EXPECT_EQ(s.text(4), testing::cp437Text("Σ2?h"));
  EXPECT_EQ(s.app().registers.regF, 3);
}

TEST(RunningTotal, ALongChainOfMarkersIsNoDeepRecursion) {
  SheetFixture s;
  s.app().registers.regF = 1;
  std::string formula(LineCapacity, static_cast<char>(glyph::Sigma));
  formula += "1";
  EXPECT_EQ(s.evaluate(formula), 2);
}

TEST(ReservedCharacter, WritesTwoNoticesBelowAndGoesOn) {
  SheetFixture s;
  s.line(3, "2ƒ+3");
  s.line(6, "x");
  EXPECT_EQ(s.enter(3), 5);
  EXPECT_EQ(s.text(3), testing::cp437Text("2ƒ+3"));
  EXPECT_EQ(s.text(4), testing::cp437Text("'< ƒ is reserved for the inverse function >"));
  EXPECT_EQ(s.text(5), "'<   coming to the next program version   >");
  EXPECT_EQ(s.text(8), "x");
  EXPECT_EQ(s.sounds(), Beep);
}

// A loop reads the text its evaluation started with on every pass, while the lines it stores
// into, and the lines it refers to, change under it.
TEST(Loops, AStoreIntoTheLoopingLineLeavesTheTextBeingReadAsItWas) {
  SheetFixture s;
  const char* loop = "x>£5+(x+1)>x0+£(-5(x<3))";
  s.line(3, "£5");
  s.line(5, loop);
  s.app().registers.regX = 0;
  s.enter(3);
  EXPECT_EQ(s.app().registers.regX, 3);
  // Each pass wrote x in front of the line (0 as the floor); none of them was read back.
  EXPECT_EQ(s.text(5), testing::cp437Text(std::string(" 2  1  1*10^-099 ") + loop));
  EXPECT_EQ(s.value(5), 2);
  EXPECT_EQ(s.value(3), 2);
}

TEST(Loops, ALineTheLoopStoresIntoIsReadAfreshOnEveryPass) {
  SheetFixture s;
  s.line(5, "-x>£6+£6>A+(x+1)>x0+£(-5(x<4))");
  s.line(6, "+0");
  s.app().registers.regX = 1;
  s.enter(5);
  EXPECT_EQ(s.app().registers.regX, 4);
  EXPECT_EQ(s.text(6), "-3 -2 -1 +0");
  EXPECT_EQ(s.value(6), -6);
  EXPECT_EQ(s.reg('A'), -6);  // line 6 after the last store
}

// The show command ends each pass; closing the open bracket then reaches the self-reference, and
// the next pass reads the text as the show command rewrote it (longer than the one it started
// with, here at depth 1).
TEST(Loops, TheShowCommandRewritesTheTextThatTheNextPassReads) {
  SheetFixture s;
  s.line(3, "£5");
  s.line(5, "(x+1)>x0+£(-5(x<3)?");
  s.app().registers.regX = 0;
  s.enter(3);
  EXPECT_EQ(s.app().registers.regX, 3);
  EXPECT_EQ(s.text(5), testing::cp437Text("(x+1)>x0+£(-5(x<3)?d'=  1E-099"));
  EXPECT_EQ(s.sounds(), Beep);  // the level left open
}

TEST(Loops, RunningTotals) {
  SheetFixture totals;
  totals.line(5, "£6+(x+1)>x0+£(-5(x<4))");
  totals.line(6, "Σx");
  totals.app().registers.regX = 1;
  totals.enter(5);
  EXPECT_EQ(totals.app().registers.regX, 4);
  EXPECT_EQ(totals.app().registers.regF, EmptyValue + 1 + 2 + 3);  // line 6 once a pass
  // A total that refers to its own line restarts the text it formed, "f=f+" and the rest: the
  // assignment to f is only completed by the last pass.
  SheetFixture self;
  const char* loop = "Σ(x+1)>x0+£(-5(x<4))";
  self.line(5, loop);
  self.app().registers.regX = 1;
  self.enter(5);
  EXPECT_EQ(self.app().registers.regX, 4);
  EXPECT_LT(std::fabs(self.app().registers.regF), 1e-98);
  EXPECT_EQ(self.text(5), testing::cp437Text(loop));
}

TEST(Loops, LabelsAreLookedUpOnEveryPass) {
  SheetFixture s;
  s.line(5, "(x+1)>x0+$far+£(-5(x<3))+$done:");
  s.line(20, "x*10:far");
  s.line(25, "7:done");
  s.app().registers.regX = 0;
  s.app().state.currentLine = 4;
  double result = 99;
  EXPECT_EQ(
      evaluateFormula(s.app(), s.text(5), result, s.app().registers.regX, s.app().registers.regY),
      Completion::LabelJump);
  EXPECT_EQ(s.app().registers.regX, 3);
  EXPECT_EQ(s.value(20), 30);  // evaluated on every pass, shown with the last
  EXPECT_EQ(s.app().state.findText, "done");
  // The loop's last pass and then the formula itself reach the jump: each moves the line on.
  EXPECT_EQ(s.app().state.currentLine, 6);
  EXPECT_EQ(result, 99);
}

TEST(Loops, ALoopAtNestingDepthRestartsThere) {
  SheetFixture s;
  s.line(3, "£4+1");
  s.line(4, "£5*2");
  s.line(5, "(x+1)>x0+£7+£(-5(x<3))");
  s.line(7, "(A+1)>A0+£(-7(A<10))");
  s.app().registers.regX = 0;
  s.enter(3);
  EXPECT_EQ(s.app().registers.regX, 3);
  // Line 7 loops at depth 3 to 10 when it is first reached, then passes once a time.
  EXPECT_EQ(s.reg('A'), 12);
  EXPECT_EQ(s.app().references.nestingDepth, 0);
  EXPECT_DOUBLE_EQ(s.value(3), 1);
  EXPECT_TRUE(s.sounds().empty());
}

}  // namespace
}  // namespace formulon::eval
