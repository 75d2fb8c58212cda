/*
 * Drives single editor commands and the bounds step on an App without a real terminal, and
 * compares the state they leave. Most cases are rows of a table: a starting state, key names and
 * the expected state. For each key the table's test turns the name into an editor exit, hands it
 * to carryOutCommand and then runs keepInBounds, so a row sees the two functions together. The
 * tests after it call carryOutCommand without the bounds step, and the last one runs keepInBounds
 * alone on a plain ProgramState.
 */
#include "core/main_loop.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor_exit.h"
#include "test_app.h"

namespace formulon {
namespace {

using formulon::testing::exitOfKey;
using formulon::testing::TestApp;

struct Before {
  int current = 0;
  int last = 0;
  int top = 0;
  int bottom = 16;
  int editRow = 2;
  int cursor = 0;
  // Counts from 1: the text index under the cursor is cursor + scroll - 1. SplitAtTheCursor has
  // cursor 2 and scroll 2, so "abcdef" is cut at index 3 into "abc" and "def".
  int scroll = 1;
  int move = 0;
  std::vector<std::string> lines = {};
};

// A field left unset is not checked, so a row names just what its command is about. The sounds are
// the exception: they are compared in every row, and an empty list demands silence.
struct After {
  std::optional<int> current = std::nullopt;
  std::optional<int> top = std::nullopt;
  std::optional<int> bottom = std::nullopt;
  std::optional<int> last = std::nullopt;
  std::optional<int> cursor = std::nullopt;
  std::optional<std::vector<std::string>> lines = std::nullopt;
  std::vector<std::string> sounds = {};
};

struct CommandCase {
  const char* name;
  Before before;
  std::vector<std::string>
      keys;  // key names, each carried out, then the bounds steps of a new pass
  After after;
};

std::vector<CommandCase> commandCases() {
  // The lengths straddle the limit of a joined line: 1500 + 500 = 2000 still fits, 1500 + 501 =
  // 2001 is refused. The refused join leaves both texts alone but still puts the cursor at the end
  // of the line above, column 1500.
  const std::string x1500(1500, 'x');
  const std::string y500(500, 'y');
  const std::string y501(501, 'y');
  // Some rows rest on arithmetic. Ctrl+PgUp drops the half: 7 / 2 gives 3. Ctrl+PgDn goes halfway
  // to the last line and rounds a half to even: (2 + 7) / 2 = 4.5 gives 4, (3 + 8) / 2 = 5.5 gives
  // 6. PgUp takes 16 from both the current line (20 to 4) and the top line (17 to 1), so the
  // cursor stays 3 lines below the top.
  return {
      {"UpOnLine1StaysThere", {.lines = {"a", "b"}}, {"<Up>"}, {.current = 0}},
      {"UpInMoveModeCarriesTheLine",
       {.current = 2, .last = 2, .move = 1, .lines = {"a", "b", "c"}},
       {"<Up>"},
       {.current = 1, .lines = std::vector<std::string>{"a", "c", "b"}}},
      {"UpInMoveModeOnLine1ExchangesNothing",
       {.last = 1, .move = 1, .lines = {"a", "b"}},
       {"<Up>"},
       {.current = 0, .lines = std::vector<std::string>{"a", "b"}}},
      {"DownFromTheLastLineLengthensTheSheet",
       {.current = 1, .last = 1, .lines = {"a", "b"}},
       {"<Down>"},
       {.current = 2, .last = 2}},
      {"DownInMoveModeLeavesAnEmptyLineAbove",
       {.current = 1, .last = 1, .move = 1, .lines = {"a", "b"}},
       {"<Down>"},
       {.current = 2, .last = 2, .lines = std::vector<std::string>{"a", "", "b"}}},
      {"PgDnStopsOneLineBelowTheEnd",
       {.last = 5},
       {"<PgDn>"},
       {.current = 6, .top = 6, .bottom = 6}},
      {"PgUpKeepsTheScreenRow",
       {.current = 20, .last = 30, .top = 17, .editRow = 5},
       {"<PgUp>"},
       {.current = 4, .top = 1, .bottom = 4}},
      {"CtrlPgUpHalvesTheLine", {.current = 7, .last = 9}, {"<C-PgUp>"}, {.current = 3}},
      {"CtrlPgDnRoundsAHalfToEvenDown", {.current = 2, .last = 7}, {"<C-PgDn>"}, {.current = 4}},
      {"CtrlPgDnRoundsAHalfToEvenUp", {.current = 3, .last = 8}, {"<C-PgDn>"}, {.current = 6}},
      {"CtrlHomeGoesToLine1",
       {.current = 10, .last = 12, .editRow = 6},
       {"<C-Home>"},
       {.current = 0, .top = 0}},
      {"CtrlEndPutsTheLastLineAtTheBottom",
       {.last = 30},
       {"<C-End>"},
       {.current = 30, .top = 16, .bottom = 30}},
      {"ScrollUpWithTheCursor",
       {.current = 8, .last = 9, .top = 5},
       {"<S-F4>"},
       {.current = 7, .top = 4}},
      {"ScrollDownWithTheCursor",
       {.current = 8, .last = 9, .top = 5},
       {"<C-Right>"},
       {.current = 9, .top = 6}},
      {"LeftInColumn1GoesToTheEndOfTheLineAbove",
       {.current = 1, .last = 1, .lines = {"abc", "d"}},
       {"<Left>"},
       {.current = 0, .cursor = 3}},
      {"BackspaceOnLine1DoesNothing",
       {.lines = {"ab"}},
       {"<BS>"},
       {.current = 0, .cursor = 0, .lines = std::vector<std::string>{"ab"}}},
      {"BackspaceJoinsWithTheLineAbove",
       {.current = 1, .last = 2, .lines = {"ab", "cd", "e"}},
       {"<BS>"},
       {.current = 0, .last = 1, .cursor = 2, .lines = std::vector<std::string>{"abcd", "e"}}},
      {"JoinOfExactly2000Characters",
       {.current = 1, .last = 1, .lines = {x1500, y500}},
       {"<BS>"},
       {.current = 0, .last = 0, .lines = std::vector<std::string>{x1500 + y500}}},
      {"JoinBeyond2000IsRefusedWithABeep",
       {.current = 1, .last = 1, .lines = {x1500, y501}},
       {"<BS>"},
       {.current = 0,
        .last = 1,
        .cursor = 1500,
        .lines = std::vector<std::string>{x1500, y501},
        .sounds = {"beep"}}},
      {"SplitAtTheCursor",
       {.cursor = 2, .scroll = 2, .lines = {"abcdef"}},
       {"<A-z>"},
       {.current = 1, .last = 1, .cursor = 0, .lines = std::vector<std::string>{"abc", "def"}}},
      {"SplitInColumn1LeavesAnEmptyLineAbove",
       {.lines = {"abcdef"}},
       {"<A-b>"},
       {.current = 1, .cursor = 0, .lines = std::vector<std::string>{"", "abcdef"}}},
      {"SplitBeyondTheEndMovesTheWholeLineUp",
       {.cursor = 9, .lines = {"ab"}},
       {"<A-z>"},
       {.current = 1, .lines = std::vector<std::string>{"ab", ""}}},
      {"DuplicateLeavesTheCursorOnTheLowerCopy",
       {.last = 1, .lines = {"a", "b"}},
       {"<A-c>"},
       {.current = 1, .last = 2, .lines = std::vector<std::string>{"a", "a", "b"}}},
      {"InsertKeepsTheCursorOnTheNewLine",
       {.current = 1, .last = 1, .lines = {"a", "b"}},
       {"<A-i>"},
       {.current = 1, .last = 2, .lines = std::vector<std::string>{"a", "", "b"}}},
      {"DeleteRemovesTheCurrentLine",
       {.current = 1, .last = 2, .lines = {"a", "b", "c"}},
       {"<A-d>"},
       {.current = 1, .last = 1, .lines = std::vector<std::string>{"a", "c"}}},
      {"DeleteOfTheOnlyLineLeavesAnEmptySheet",
       {.lines = {"x"}},
       {"<A-d>"},
       {.current = 0, .last = 0, .lines = std::vector<std::string>{""}}},
      {"EscapeAndTheAlignmentMarkDoNothing",
       {.current = 1, .last = 1, .cursor = 4, .lines = {"a", "b"}},
       {"<Esc>", "Σ"},
       {.current = 1, .last = 1, .cursor = 4, .lines = std::vector<std::string>{"a", "b"}}},
      {"EnterOnTheLastLineGoesToANewLine",
       {.lines = {"1+1"}},
       {"<Enter>"},
       {.current = 1, .last = 1}},
      {"EmptyKeyCountsAsEnter", {.last = 3, .lines = {"1"}}, {""}, {.current = 1, .last = 3}},
      {"BeyondLine2001TheCursorIsClamped",
       {.current = 2000, .last = 2000, .top = 1985},
       {"<Down>"},
       {.current = 2000, .top = 1985, .last = 2000}},
  };
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CommandCase. Without it a failure would print the raw bytes of the row.
void PrintTo(const CommandCase& c, std::ostream* out) {
  *out << c.name;
}

class CommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandTest, CarriesOutTheCommand) {
  const CommandCase& c = GetParam();
  TestApp test;
  ProgramState& state = test.app.state;
  state.currentLine = static_cast<std::int16_t>(c.before.current);
  state.lastLine = static_cast<std::int16_t>(c.before.last);
  state.topLine = static_cast<std::int16_t>(c.before.top);
  state.bottomLine = static_cast<std::int16_t>(c.before.bottom);
  state.editRow = static_cast<std::int16_t>(c.before.editRow);
  state.cursorColumn = static_cast<std::int16_t>(c.before.cursor);
  state.scrollOffset = static_cast<std::int16_t>(c.before.scroll);
  state.moveMode = static_cast<std::int16_t>(c.before.move);
  // Filling texts does not move lastLine; a row has to set .last itself. Rows that give fewer
  // texts than lines, such as PgDnStopsOneLineBelowTheEnd, work on empty lines.
  for (std::size_t i = 0; i < c.before.lines.size(); ++i)
    test.app.sheet.line(static_cast<int>(i)) = c.before.lines[i];
  for (const std::string& key : c.keys) {
    // True would mean the end of the program's loop, which no key in the table may cause.
    EXPECT_FALSE(carryOutCommand(test.app, exitOfKey(key)));
    // Runs after each key, not once at the end, so a second key starts from a state already
    // clamped and scrolled.
    keepInBounds(state);
  }
  const auto check = [](const char* field, std::optional<int> expected, int actual) {
    if (expected) {
      EXPECT_EQ(actual, *expected) << field;
    }
  };
  check("currentLine", c.after.current, state.currentLine);
  check("topLine", c.after.top, state.topLine);
  check("bottomLine", c.after.bottom, state.bottomLine);
  check("lastLine", c.after.last, state.lastLine);
  check("cursorColumn", c.after.cursor, state.cursorColumn);
  if (c.after.lines) {
    std::vector<std::string> lines;
    for (int i = 0; i <= state.lastLine; ++i) lines.emplace_back(test.app.sheet.line(i));
    EXPECT_EQ(lines, *c.after.lines);
  }
  EXPECT_EQ(test.sounds(), c.after.sounds);
}

// GoogleTest builds the test names from the row names, so these must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(MainLoop, CommandTest, ::testing::ValuesIn(commandCases()),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(MainLoop, SplitKeepsTheValueWithTheLowerPart) {
  TestApp test;
  test.app.state.lastLine = 0;
  test.app.sheet.line(0) = "12+3";
  test.app.sheet.value(0) = 15;
  test.app.state.cursorColumn = 2;
  carryOutCommand(test.app, exitOfKey("<A-z>"));
  EXPECT_EQ(test.app.sheet.value(0), 0);
  EXPECT_EQ(test.app.sheet.value(1), 15);
  // The bounds step is not run in this test; setting the line here makes sure that the copy is
  // taken of the lower part.
  test.app.state.currentLine = 1;
  carryOutCommand(test.app, exitOfKey("<A-c>"));
  EXPECT_EQ(test.app.sheet.line(1), "+3");
  EXPECT_EQ(test.app.sheet.value(1), 15);
  EXPECT_EQ(test.app.sheet.value(2), 15);
}

// Alt+N narrows by 4 down to 22 (then the compact view); F9 toggles the extended view.
TEST(MainLoop, LayoutKeysChangeTheWidthAndTheView) {
  TestApp test;
  ProgramState& state = test.app.state;
  // The steps share one state, so their order matters. F9 goes by the view and not by the width:
  // from 42 or 47 without extra rows it gives 51 with 6, and from there it gives 58 with none.
  // Alt+N in the extended view narrows 51 to 47 and drops the extra rows.
  const std::vector<std::pair<std::string, std::vector<int>>> steps = {
      // key, then sheetWidth, viewSpan, extraRows
      {"<A-n>", {54, 16, 0}}, {"<A-n>", {50, 16, 0}}, {"<A-n>", {46, 16, 0}},
      {"<A-n>", {42, 16, 0}}, {"<F9>", {51, 16, 6}},  {"<A-n>", {47, 16, 0}},
      {"<F9>", {51, 16, 6}},  {"<F9>", {58, 16, 0}},
  };
  for (const auto& [key, expected] : steps) {
    carryOutCommand(test.app, exitOfKey(key));
    EXPECT_EQ((std::vector<int>{state.sheetWidth, state.viewSpan, state.extraRows}), expected)
        << "after " << key;
  }
  // Set directly to the narrowest width: the next Alt+N must not go on to 18 but shorten viewSpan
  // from 16 to 12. F9 then leads from the compact view straight to the extended one.
  state.sheetWidth = 22;
  carryOutCommand(test.app, exitOfKey("<A-n>"));
  EXPECT_EQ(state.sheetWidth, 22);
  EXPECT_EQ(state.viewSpan, 12);
  carryOutCommand(test.app, exitOfKey("<F9>"));
  EXPECT_EQ(state.sheetWidth, 51);
  EXPECT_EQ(state.viewSpan, 16);
  carryOutCommand(test.app, exitOfKey("<F3>"));
  EXPECT_EQ(state.moveMode, 1);
  carryOutCommand(test.app, exitOfKey("<F3>"));
  EXPECT_EQ(state.moveMode, 0);
}

TEST(MainLoop, OnlyF10EndsTheLoop) {
  TestApp test;
  test.app.state.lastLine = 0;
  EXPECT_TRUE(carryOutCommand(test.app, exitOfKey("<F10>")));
}

// The cases are filled in by position, so a field added or moved here shifts the numbers of every
// case.
struct BoundsCase {
  const char* name;
  int current, top, bottom, last;
  int currentAfter, topAfter, lastAfter, redrawAfter;
};

TEST(MainLoop, BoundsStepsScrollOnceAndClamp) {
  const BoundsCase cases[] = {
      {"ScrollUpOneLine", 4, 5, 21, 9, 4, 4, 9, -58},
      {"ScrollDownOneLine", 22, 5, 21, 30, 22, 6, 30, -2},
      {"BeyondTheLastReachableLine", 2005, 1990, 2006, 2000, 2000, 1985, 2000, 0},
      {"AboveTheFirstLine", -1, 0, 16, 3, 0, 0, 3, -58},
      {"BelowTheEndLengthensTheSheet", 7, 0, 16, 3, 7, 0, 7, -1},
  };
  for (const BoundsCase& c : cases) {
    ProgramState state;
    state.currentLine = static_cast<std::int16_t>(c.current);
    state.topLine = static_cast<std::int16_t>(c.top);
    state.bottomLine = static_cast<std::int16_t>(c.bottom);
    state.lastLine = static_cast<std::int16_t>(c.last);
    state.redrawMark = -1;
    keepInBounds(state);
    EXPECT_EQ(state.currentLine, c.currentAfter) << c.name;
    EXPECT_EQ(state.topLine, c.topAfter) << c.name;
    EXPECT_EQ(state.lastLine, c.lastAfter) << c.name;
    EXPECT_EQ(state.redrawMark, c.redrawAfter) << c.name;
  }
}

}  // namespace
}  // namespace formulon
