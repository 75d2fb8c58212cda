/*
 * Runs Ctrl+Enter commands against a fake application and checks the sheet, cursor, view, screen
 * and sounds they leave behind. Most tests load a sheet through runCommand, which places the
 * application on the last line and calls bigNumberCommand directly with an operator character.
 * Tests that need a different line or screen row set the state by hand before the same call. The
 * editor tests go through mainLoop with scripted keys instead, so they also cover how a typed line
 * becomes a command. State carries over from one command to the next only inside a single TestApp.
 */
#include "core/big_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bignum/digits.h"
#include "bignum/factorial.h"
#include "bignum/ln_exp.h"
#include "bignum/trig.h"
#include "core/main_loop.h"
#include "cp437_text.h"
#include "platform/glyphs.h"
#include "platform/key_script.h"
#include "screen/layout.h"
#include "test_app.h"

namespace formulon {
namespace {

using testing::cp437Text;
using testing::loadSheet;
using testing::TestApp;

std::vector<Text> sheetLines(const App& app) {
  std::vector<Text> lines;
  for (int i = 0; i <= app.state.lastLine; ++i) {
    lines.push_back(app.sheet.line(i));
  }
  return lines;
}

// Ctrl+Enter on the last line of the sheet, as the main loop hands it over.
void runCommand(TestApp& t, const std::vector<Text>& lines, char op) {
  loadSheet(t.app, lines);
  t.app.state.currentLine = t.app.state.lastLine;
  t.app.state.editRow = static_cast<std::int16_t>(t.app.state.currentLine + 2);
  bigNumberCommand(t.app, op);
}

// Comparing the whole sound list with this one entry also proves that a command sounds once and
// makes no other noise.
const std::vector<std::string> FinishTone = {"tone 2400 0.3"};

struct CommandCase {
  const char* name;
  std::vector<Text> lines;
  char op;
  std::vector<Text> after;
};

TEST(BigNumberCommand, AnswerLines) {
  // "p1" is expected to give pi itself to 50 digits. The case with sixty ones shows that the
  // operand is a factor and that its length sets the precision: 3.14159... times 1.111... is
  // 3.49065..., written as 60 digits without a point.
  const Text pi50 = bignum::piText(50);
  const std::vector<CommandCase> cases = {
      {"DivisionWithRemainder", {"12", "/5"}, '/', {"12", "/5", "=2 :2"}},
      {"SumWithTheLineAbove", {"0.5", "+0.25"}, '+', {"0.5", "+0.25", "=0.75"}},
      {"DifferenceWithTheLineAbove", {"2", "-5"}, '-', {"2", "-5", "=-3"}},
      {"AnswerLinesChain", {"=2 :2", "*3"}, '*', {"=2 :2", "*3", "=6"}},
      {"ZeroDivisor", {"7", "/0"}, '/', {"7", "/0", "='ERROR"}},
      {"SquareRoot", {"abc", "q2.0000"}, 'q', {"abc", "q2.0000", "=1.41421"}},
      {"PiAloneWithoutEquals", {"p1"}, 'p', {"p1", pi50}},
      {"PiTakesTheOperandsLength",
       {"p" + Text(60, '1')},
       'p',
       {"p" + Text(60, '1'), "349065850398865915384738153697722542688574377708345091219432"}},
      {"HelpForAnyOtherCharacter",
       {"x"},
       '?',
       {"x", "' Put operator to column one",
        "' Supported  operators  are:", cp437Text("' + - * / q k s c t as ac at n e p f ! £"), ""}},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestApp t;
    runCommand(t, c.lines, c.op);
    // The index lines.size() is the first line below the command: with "12" and "/5" it is 2,
    // which holds "=2 :2". The current line must have moved to that same index.
    EXPECT_EQ(sheetLines(t.app)[static_cast<std::size_t>(c.lines.size())], c.after[c.lines.size()]);
    EXPECT_EQ(t.app.state.currentLine, static_cast<int>(c.lines.size()));
    EXPECT_EQ(t.sounds(), FinishTone);
  }
}

// The functions get the operand cleaned (the factorial gets it as written) and their answer
// follows "= ".
TEST(BigNumberCommand, FunctionsOfTheOperand) {
  // The expected answers come from calling the functions directly on a second application's
  // context, so the command under test shares no working state with them.
  TestApp direct;
  bignum::BigContext& big = direct.app.big;
  // Adapts functions that write into a result argument, so that each case can hold a finished
  // answer with its prefix. The factorial returns its text and is joined to "= " without this
  // helper.
  const auto call = [&](auto function) {
    Text result;
    function(result);
    return "= " + result;
  };
  struct Case {
    Text line;
    char op;
    Text answer;
  };
  // The direct calls spell out the cleaned operand: "e 1,5" becomes "1.5" and "as0.5" becomes
  // ".5". The tangent uses the operator 'T', while the three arcs share 'a' and are told apart by
  // the second letter of the line.
  const std::vector<Case> cases = {
      {"e 1,5", 'e', call([&](Text& r) {
         Text v = "1.5";
         bignum::bigExp(big, v, r);
       })},
      {"n2", 'n', call([&](Text& r) {
         Text v = "2";
         bignum::bigLn(big, v, r);
       })},
      {"s30", 's', call([&](Text& r) { bignum::bigTrig(big, "30", 's', r); })},
      {"c60.0", 'c', call([&](Text& r) { bignum::bigTrig(big, "60.0", 'c', r); })},
      {"t45", 'T', call([&](Text& r) { bignum::bigTrig(big, "45", 'T', r); })},
      // Text before a minus sign is not part of the number, for the start values too.
      {"s1-1000", 's', call([&](Text& r) { bignum::bigTrig(big, "-1000", 's', r); })},
      {"as0.5", 'a', call([&](Text& r) { bignum::bigArc(big, 's', ".5", r); })},
      {"ac0.5", 'a', call([&](Text& r) { bignum::bigArc(big, 'c', ".5", r); })},
      {"at1", 'a', call([&](Text& r) {
         r = "x";
         bignum::bigArc(big, 't', "1", r);
       })},
      {"at1-10", 'a', call([&](Text& r) { bignum::bigArc(big, 't', "-10", r); })},
      {"!1,0", '%', "= " + bignum::bigFactorial(big, "1,0")},
      {"!10", '%', "= 3628800"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TestApp t;
    runCommand(t, {c.line}, c.op);
    EXPECT_EQ(t.app.sheet.line(1), c.answer);
    EXPECT_EQ(t.sounds(), FinishTone);
  }
}

TEST(BigNumberCommand, AnArcLeavesTheCursorOnTheSecondColumn) {
  // The sine run below is the contrast: a one-letter function leaves the cursor on column 0.
  for (const Text line : {"as0.5", "ac.3", "at2"}) {
    TestApp t;
    runCommand(t, {line}, 'a');
    EXPECT_EQ(t.app.state.cursorColumn, 1) << line;
  }
  TestApp t;
  runCommand(t, {"s30"}, 's');
  EXPECT_EQ(t.app.state.cursorColumn, 0);
}

TEST(BigNumberCommand, ArithmeticOnLineOneHasNoLineAbove) {
  for (char op : {'+', '-', '*', '/'}) {
    SCOPED_TRACE(op);
    TestApp t;
    runCommand(t, {Text(1, op) + "3"}, op);
    EXPECT_EQ(t.app.sheet.line(1), "' No line above");
    EXPECT_EQ(t.app.sheet.line(0), Text(1, op) + "3");
    EXPECT_EQ(t.sounds(), FinishTone);
  }
  TestApp t;
  runCommand(t, {"q144"}, 'q');  // a root needs no line above
  EXPECT_EQ(t.app.sheet.line(1), "=12.00");
}

TEST(BigNumberCommand, TheAnswerLineIsInsertedBelowTheCommandLine) {
  TestApp t;
  loadSheet(t.app, {"12", "/5", "below"});
  // Set by hand because runCommand would pick the last line, and this test needs a line below the
  // command to see it pushed down.
  t.app.state.currentLine = 1;
  t.app.state.editRow = 3;
  bigNumberCommand(t.app, '/');
  EXPECT_EQ(sheetLines(t.app), (std::vector<Text>{"12", "/5", "=2 :2", "below"}));
  EXPECT_EQ(t.app.state.currentLine, 2);
  EXPECT_EQ(t.app.state.lastLine, 3);
}

TEST(BigNumberCommand, ShowsTheRunningLineWhileItCalculates) {
  TestApp t;
  // Drawn before the sheet is loaded, so the text found on row 4 afterwards can only come from the
  // command's own drawing. The finished answer is in the sheet by then but not yet on the screen.
  screen::rebuildScreen(t.app);
  runCommand(t, {"12", "/5"}, '/');
  // The sheet was drawn once, before the calculation, and shows the answer line's first text.
  std::string row;
  for (int c = 3; c <= 8; ++c) row += static_cast<char>(t.screen().cell(0, 4, c).ch);
  EXPECT_EQ(row, "= ... ");
}

TEST(BigNumberCommand, TheViewScrollsOnlyBelowRowFive) {
  struct Case {
    int editRow;
    int topAfter;
  };
  // The edit row is varied while the current and top lines stay fixed, so it alone decides: row 5
  // keeps the top line at 10, while rows 6 and 17 both move it by exactly one line.
  for (const Case& c : {Case{5, 10}, Case{6, 11}, Case{17, 11}}) {
    SCOPED_TRACE(c.editRow);
    TestApp t;
    loadSheet(t.app, std::vector<Text>(30, "1"));
    t.app.state.currentLine = 20;
    t.app.state.topLine = 10;
    t.app.state.editRow = static_cast<std::int16_t>(c.editRow);
    bigNumberCommand(t.app, '+');
    EXPECT_EQ(t.app.state.topLine, c.topAfter);
  }
}

TEST(BigNumberCommand, OnTheLastReachableLineTheAnswerGoesIntoTheSpareSlot) {
  TestApp t;
  // 2001 lines fill indices 0 to 2000. The answer 2 * 21 goes to index 2001 and becomes the
  // current line, but lastLine stays at 2000, so the sheet does not grow.
  loadSheet(t.app, std::vector<Text>(2001, "2"));
  t.app.sheet.line(2000) = "*21";
  t.app.state.currentLine = 2000;
  t.app.state.editRow = 18;
  bigNumberCommand(t.app, '*');
  EXPECT_EQ(t.app.sheet.line(2001), "=42");
  EXPECT_EQ(t.app.state.currentLine, 2001);
  EXPECT_EQ(t.app.state.lastLine, 2000);
}

TEST(BigNumberCommand, LineFetch) {
  struct Case {
    const char* name;
    Text command;
    Text commandAfter;
  };
  // Line numbers count from 1, but halves are rounded to even on the index counted from 0: 3.5
  // gives 2.5 and 2.5 gives 1.5, both of which round to index 2, "third".
  const std::vector<Case> cases = {
      {"FetchesTheLineWithThatNumber", cp437Text("£2"), "second"},
      {"AFormulaGivesTheNumber", cp437Text("£1+2"), "third"},
      {"HalvesGoToTheEvenLine", cp437Text("£3.5"), "third"},
      {"HalvesGoToTheEvenLineBelow", cp437Text("£2.5"), "third"},
      {"LineZeroIsOutside", cp437Text("£0"), cp437Text("£0")},
      {"BeyondTheSpareSlotsIsOutside", cp437Text("£2019"), cp437Text("£2019")},
      {"TheLastSpareSlot", cp437Text("£2018"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestApp t;
    // The command text ends up one line lower, at index 4, and the fetched line takes its old
    // place at index 3. A number outside the range leaves the command text on both lines. Unlike
    // the calculations, a fetch makes no sound.
    runCommand(t, {"first", "second", "third", c.command}, static_cast<char>(glyph::Pound));
    EXPECT_EQ(sheetLines(t.app),
              (std::vector<Text>{"first", "second", "third", c.commandAfter, c.command}));
    EXPECT_EQ(t.app.state.currentLine, 4);
    EXPECT_TRUE(t.sounds().empty());
  }
}

TEST(BigNumberCommand, LineFetchEvaluatesWithTheRegisters) {
  TestApp t;
  t.app.registers.regX = 2;
  const Text command = cp437Text("£x+1");
  runCommand(t, {"first", "second", "third", command}, static_cast<char>(glyph::Pound));
  EXPECT_EQ(t.app.sheet.line(3), "third");
  // With x = 2 the formula gives 3, which selects "third" and is also kept as the value of the
  // line that receives the text.
  EXPECT_EQ(t.app.sheet.value(3), 3);
}

// Keys typed into the whole program on a sheet, until the key script runs out.
void typeIntoTheProgram(TestApp& t, const std::vector<Text>& lines, std::string_view script) {
  loadSheet(t.app, lines);
  t.app.state.currentLine = t.app.state.lastLine;
  screen::rebuildScreen(t.app);
  std::vector<platform::ScriptKey> keys;
  std::string error;
  // A failed assertion returns from this helper only, so the caller still goes on to its own
  // checks.
  ASSERT_TRUE(platform::parseKeyScript(script, keys, error)) << error;
  t.keys().append(keys);
  // The main loop is left by the exception thrown when the keys run out, so a script needs no quit
  // key. The sheet can be inspected afterwards.
  EXPECT_THROW(mainLoop(t.app), platform::InputEnded);
}

TEST(BigNumberCommand, CtrlEnterInTheEditor) {
  struct Case {
    const char* name;
    std::vector<Text> lines;
    const char* keys;
    std::vector<Text> after;
    int current;
  };
  const std::vector<Case> cases = {
      {"DivisionBelowTheDividend", {"12", ""}, "/5<C-enter>", {"12", "/5", "=2 :2"}, 2},
      {"LeadingBlanksAreRemoved", {"7", ""}, "   +3<C-enter>", {"7", "+3", "=10"}, 2},
      {"AnswersChain",
       {"12", ""},
       "/5<C-enter><Down>*3<C-enter>",
       {"12", "/5", "=2 :2", "*3", "=6"},
       4},
      {"AltXStartsTheMinusCommand", {"7", "-2"}, "<A-x>", {"7", "-2", "=5"}, 2},
      {"OtherCharactersGetTheHelp",
       {"x"},
       "<C-enter>",
       {"x", "' Put operator to column one",
        "' Supported  operators  are:", cp437Text("' + - * / q k s c t as ac at n e p f ! £"), ""},
       1},
      {"OnlyBlanksEvaluateLikeEnter", {"   "}, "<C-enter>", {"", ""}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestApp t;
    typeIntoTheProgram(t, c.lines, c.keys);
    EXPECT_EQ(sheetLines(t.app), c.after);
    EXPECT_EQ(t.app.state.currentLine, c.current);
  }
}

}  // namespace
}  // namespace formulon
