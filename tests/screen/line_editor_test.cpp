/*
 * Runs editLine with scripted keys and checks the edited text, the exit handed back, the cursor
 * column and the screen. EditorTest holds the application, the text and the starting column; its
 * edit method queues the keys, starts one visit to the editor and stores the exit. Two tables
 * drive most of the tests: KeyCases for what keys do to the text and the column, ExitCases for the
 * command and code that end a visit. The remaining tests cover state that outlives a visit, such
 * as the alignment column, and the events, the shortcut picker and full memory.
 */
#include "screen/line_editor.h"

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <functional>

#include "cp437_text.h"
#include "editor_exit.h"
#include "headless_app.h"
#include "key_scripts.h"
#include "screen/layout.h"
#include "screen_rows.h"

namespace formulon::screen {
namespace {

using testing::attributeAt;
using testing::colours;
using testing::exitOfKey;
using testing::rowText;

constexpr int EditRow = 2;
// The full layout's edit width: the sheet width of 58 less 2.
constexpr int EditWidth = 56;

class EditorTest : public ::testing::Test {
 protected:
  // The screen is built before any visit, so that the tests can compare whole rows, including
  // those the editor does not touch.
  EditorTest() {
    state.backColor = 1;
    rebuildScreen(t.app);
  }

  // Edits text on the first sheet row from column, with the keys of script.
  void edit(std::string_view script, int width = EditWidth) {
    // Keys are added behind any still unread, so a visit that ends early would pass its leftovers
    // on to the next.
    testing::appendKeys(t, script);
    // The column is set anew from the fixture for every visit, while text carries over: a second
    // edit call works on the result of the first, but not from where its cursor ended.
    state.cursorColumn = static_cast<std::int16_t>(column);
    exit = editLine(t.app, EditRow, 3, width, text);
  }

  testing::HeadlessApp t;
  // A reference into t, so it has to be declared after t.
  ProgramState& state = t.app.state;
  Text text;
  int column = 0;
  EditorExit exit;
};

struct KeyCase {
  const char* name;
  const char* text;
  // Zero-based, and it may lie beyond the end of the text: typing x at column 5 of "ab" fills the
  // gap with blanks and gives "ab   x".
  int column;
  std::function<void(ProgramState&)> setup;
  const char* keys;
  const char* resultText;
  // The key whose exit is expected, which need not be the key pressed: Ctrl+A ends as Shift+F4,
  // and Ctrl+Enter on "!5" ends as %.
  const char* exitKey;
  // The value of cursorColumn after the visit. Keys such as Enter and Esc set it to 0 wherever the
  // cursor was.
  int resultColumn;
};

// Test names stay stable: a case prints as its name, not as its bytes.
void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.name;
}

// The setups change the state just before the visit; this one keeps the initial state, with
// insertion on and expansion off.
const auto plain = [](ProgramState&) {};
const auto overwrite = [](ProgramState& s) { s.overwriteMode = 1; };
const auto extension = [](ProgramState& s) { s.extMode = 1; };
// With both on, an expanded key still replaces a single character: s on "abc" puts "sin " in place
// of the a and gives "sin bc".
const auto extensionOverwrite = [](ProgramState& s) {
  s.extMode = 1;
  s.overwriteMode = 1;
};
const auto findAb = [](ProgramState& s) { s.findText = "ab"; };

// Editing keys end with a key that hands the column back unchanged (Ctrl+A) or relative to the
// first visible character (F3, "="), so that the column after the edit can be checked.
const KeyCase KeyCases[] = {
    {"insert", "ac", 1, plain, "b<C-a>", "abc", "<S-F4>", 2},
    {"overwrite_replaces_one", "abc", 0, overwrite, "x<C-a>", "xbc", "<S-F4>", 1},
    {"beyond_the_end_fills_blanks", "ab", 5, plain, "x<C-a>", "ab   x", "<S-F4>", 6},
    {"beyond_the_end_at_most_width_blanks", "ab", 10, plain, "x<C-a>", "ab        x", "<S-F4>", 11},
    {"upper_case_never_expands", "", 0, extension, "SCT<C-a>", "SCT", "<S-F4>", 3},
    {"expansion", "", 0, extension, "x+s<C-a>", "x+sin ", "<S-F4>", 6},
    {"expansion_table", "", 0, extension, "sct|qielanpx<C-a>",
     "sin cos tan abs sqr int exp log arc ln pi x", "<S-F4>", 43},
    {"expansion_off_after_apostrophe", "", 0, extension, "'s<C-a>", "'s", "<S-F4>", 2},
    {"expansion_off_after_colon", "", 0, extension, "2:sl<C-a>", "2:sl", "<S-F4>", 4},
    {"expansion_overwrites_one_character", "abc", 0, extensionOverwrite, "s<C-a>", "sin bc",
     "<S-F4>", 4},
    {"alt_e_switches_expansion_on", "", 0, plain, "<A-e>s<C-a>", "sin ", "<S-F4>", 4},
    {"symbol_keys", "", 0, plain, "<F4><F5><F6><F7><F8><C-a>", "ƒ£@*^", "<S-F4>", 5},
    {"section_sign_is_equals", "a", 1, plain, "<xF5><C-a>", "a=", "<S-F4>", 2},
    {"bytes_from_127_up_are_text", "", 0, plain, "<x7F><xE1><C-a>", "⌂ß", "<S-F4>", 2},
    {"backspace", "abc", 3, plain, "<bs><C-a>", "ab", "<S-F4>", 2},
    {"backspace_beyond_end_moves_only", "abc", 5, plain, "<bs><C-a>", "abc", "<S-F4>", 4},
    {"backspace_at_column_0_joins", "abc", 0, plain, "<bs>", "abc", "<BS>", 0},
    {"delete", "abc", 1, plain, "<del><C-a>", "ac", "<S-F4>", 1},
    {"delete_beyond_end", "abc", 3, plain, "<del><C-a>", "abc", "<S-F4>", 3},
    {"left", "abc", 2, plain, "<left>x<C-a>", "axbc", "<S-F4>", 2},
    {"left_at_column_0", "abc", 0, plain, "<left>", "abc", "<Left>", 0},
    {"right_without_limit", "ab", 2, plain, "<right><right>x<C-a>", "ab  x", "<S-F4>", 5},
    {"home_and_end", "abc", 1, plain, "<home>x<end>y<C-a>", "xabcy", "<S-F4>", 5},
    {"ins_toggles_overwrite", "abc", 0, plain, "<ins>x<ins>y<C-a>", "xybc", "<S-F4>", 2},
    {"ctrl_v_inserts_the_find_text", "xy", 1, findAb, "<C-v><C-a>", "xaby", "<S-F4>", 3},
    {"ctrl_v_beyond_end_adds_no_blanks", "xy", 5, findAb, "<C-v><C-a>", "xyab", "<S-F4>", 7},
    {"ctrl_v_ignores_overwrite", "xy", 0,
     [](ProgramState& s) {
       // Pasting pushes the rest of the line to the right even in overwrite mode, so "xy" becomes
       // "abxy" and keeps both characters.
       s.findText = "ab";
       s.overwriteMode = 1;
     },
     "<C-v><C-a>", "abxy", "<S-F4>", 2},
    {"word_left_to_the_end_of_the_previous_word", "abc def", 7, plain, "<C-left>X<C-a>", "abcX def",
     "<S-F4>", 4},
    {"word_left_twice_leaves_the_line", "abc def", 7, plain, "<C-left><C-left>", "abc def", "<Up>",
     0},
    {"word_left_from_column_1_over_a_blank", " abc", 1, plain, "<C-left>X<C-a>", "X abc", "<S-F4>",
     1},
    {"word_left_from_beyond_the_end", "abc", 9, plain, "<C-left>X<C-a>", "abcX", "<S-F4>", 4},
    {"word_left_after_a_pound", "a£12", 4, plain, "<C-left>X<C-a>", "aX£12", "<S-F4>", 2},
    {"word_left_twenty_steps", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 30, plain, "<C-left>X<C-a>",
     "aaaaaaaaaaXaaaaaaaaaaaaaaaaaaaa", "<S-F4>", 11},
    {"word_left_at_column_0", "abc", 0, plain, "<C-left>", "abc", "<Up>", 0},
    {"word_right_to_the_next_word", "abc def", 0, plain, "<C-right>X<C-a>", "abc Xdef", "<S-F4>",
     5},
    {"word_right_stops_at_the_end", "abc def", 4, plain, "<C-right>X<C-a>", "abc defX", "<S-F4>",
     8},
    {"word_right_from_the_end_leaves", "abc def", 7, plain, "<C-right>", "abc def", "<Down>", 0},
    {"word_right_after_a_parenthesis", "s(x)", 0, plain, "<C-right>X<C-a>", "s(Xx)", "<S-F4>", 3},
    {"enter", "abc", 2, plain, "<enter>", "abc", "<Enter>", 0},
    {"ctrl_l", "abc", 2, plain, "<C-l>", "abc", "<C-l>", 0},
    {"escape", "abc", 2, plain, "<esc>", "abc", "<Esc>", 0},
    {"ctrl_x", "abc", 2, plain, "<C-x>", "abc", "<S-F4>", 2},
    {"other_control_keys", "abc", 2, plain, "<C-b>", "abc", "<C-Right>", 2},
    {"shift_f4", "abc", 2, plain, "<S-F4>", "abc", "<S-F4>", 2},
    {"up", "abc", 2, plain, "<up>", "abc", "<Up>", 2},
    {"down", "abc", 2, plain, "<down>", "abc", "<Down>", 2},
    {"page_up", "abc", 2, plain, "<pgup>", "abc", "<PgUp>", 2},
    {"ctrl_page_up", "abc", 2, plain, "<C-pgup>", "abc", "<C-PgUp>", 2},
    {"f10", "abc", 2, plain, "<F10>", "abc", "<F10>", 2},
    {"alt_x_is_minus", "abc", 2, plain, "<A-x>", "abc", "<A-x>", 2},
    {"alt_i", "abc", 2, plain, "<A-i>", "abc", "<A-i>", 2},
    {"alt_d", "abc", 2, plain, "<A-d>", "abc", "<A-d>", 2},
    {"ctrl_enter_operator", "+", 0, plain, "<C-enter>", "+", "+", 0},
    {"ctrl_enter_strips_blanks_t", "   t", 3, plain, "<C-enter>", "t", "T", 0},
    {"ctrl_enter_unknown", "7+1", 2, plain, "<C-enter>", "7+1", "?", 0},
    {"ctrl_enter_factorial", "!5", 2, plain, "<C-enter>", "!5", "%", 0},
    {"ctrl_enter_pound", "£", 0, plain, "<C-enter>", "£", "£", 0},
    {"ctrl_enter_letters", "q2", 0, plain, "<C-enter>", "q2", "q", 0},
    {"ctrl_enter_blank_line", "   ", 3, plain, "<C-enter>", "", "", 0},
    {"tab_first_alignment", "12.5", 2, plain, "<tab>", "Σ    12.5", "<Enter>", 0},
    {"tab_comma", "1,5", 0, plain, "<tab>", "Σ    1,5", "<Enter>", 0},
    {"tab_first_blank", "12 ab", 0, plain, "<tab>", "Σ    12 ab", "<Enter>", 0},
    {"tab_no_separator", "12", 0, plain, "<tab>", "Σ    12", "<Enter>", 0},
    {"tab_remembered_column", "  3.25", 0, [](ProgramState& s) { s.alignColumn = 10; }, "<tab>",
     "Σ        3.25", "<Enter>", 0},
    {"tab_realigns_at_the_cursor", "Σ    12.5", 10, plain, "<tab>", "Σ       12.5", "Σ", 10},
    {"tab_marker_with_cursor_at_0_is_a_first_tab", "Σ 12.5", 0,
     [](ProgramState& s) { s.alignColumn = 20; }, "<tab>", "Σ    12.5", "<Enter>", 0},
};

class EditorKeyTest : public EditorTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EditorKeyTest, EditsAndExits) {
  const KeyCase& c = GetParam();
  c.setup(state);
  // An apostrophe or a colon suspends the expansion during the visit, and the mode must be back
  // afterwards. Alt+E changes it for good, so the cases that use it are left out of the comparison
  // below.
  const std::int16_t extBefore = state.extMode;
  // The table is written with multi-byte characters, while the editor's text has one byte for
  // each, as the columns require: the five symbols typed by F4 to F8 end at column 5.
  text = testing::cp437Text(c.text);
  column = c.column;
  edit(c.keys);
  EXPECT_EQ(text, testing::cp437Text(c.resultText));
  EXPECT_EQ(exit, exitOfKey(c.exitKey));
  EXPECT_EQ(state.cursorColumn, c.resultColumn);
  if (std::string_view(c.keys).find("<A-e>") == std::string_view::npos) {
    EXPECT_EQ(state.extMode, extBefore);
  }
  // The visit must end with the last key of the script; a key left over means that an earlier one
  // ended it.
  EXPECT_TRUE(t.keys().exhausted());
  // Set by Ctrl+C, which is not in this table.
  EXPECT_FALSE(t.app.exitRequested);
}

INSTANTIATE_TEST_SUITE_P(Keys, EditorKeyTest, ::testing::ValuesIn(KeyCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Every command the main loop knows, reached by the keys that stand for it, aliases included.
struct ExitCase {
  const char* name;
  const char* text;
  int column;
  const char* keys;
  // Several keys share a command: Ctrl+Left in the first column gives LineUp like Up, and Ctrl+C
  // gives Exit like F10.
  Command command;
  // For most extended keys this is the scan code, such as 72 for Up. Enter and Tab give 13, and
  // Ctrl+Enter gives the character of the operation, or 0 on a blank line. The scan code of Alt+X
  // is 45, which is also the character '-', and so it stands for the minus operation.
  std::uint8_t code;
};

// The texts and columns matter where a key has two meanings: Left, Backspace and Ctrl+Left leave
// the line only from column 0, and Ctrl+Right only from the end of the text or beyond.
const ExitCase ExitCases[] = {
    {"enter", "1", 1, "<Enter>", Command::Evaluate, 13},
    {"tab_ends_as_enter", "1", 0, "<Tab>", Command::Evaluate, 13},
    {"escape", "1", 1, "<Esc>", Command::Escape, 27},
    {"ctrl_enter_on_blanks", "   ", 0, "<C-Enter>", Command::BlankCommandLine, 0},
    {"ctrl_enter_operator", "/5", 0, "<C-Enter>", Command::BigNumber, '/'},
    {"ctrl_enter_tangent", "t1", 0, "<C-Enter>", Command::BigNumber, 'T'},
    {"ctrl_enter_factorial", "!9", 0, "<C-Enter>", Command::BigNumber, '%'},
    {"ctrl_enter_other_asks_for_help", "x", 0, "<C-Enter>", Command::BigNumber, '?'},
    {"alt_x_is_the_minus_command", "1", 0, "<A-x>", Command::BigNumber, '-'},
    {"ctrl_l", "1", 1, "<C-l>", Command::FindNext, 12},
    {"alt_i", "", 0, "<A-i>", Command::InsertLine, 23},
    {"left_in_column_1", "ab", 0, "<Left>", Command::ToEndOfPreviousLine, 75},
    {"backspace_in_column_1", "ab", 0, "<BS>", Command::JoinWithLineAbove, 8},
    {"alt_d", "", 0, "<A-d>", Command::DeleteLine, 32},
    {"f3", "", 0, "<F3>", Command::ToggleMoveMode, 61},
    {"f9", "", 0, "<F9>", Command::ToggleExtendedView, 67},
    {"alt_n", "", 0, "<A-n>", Command::NarrowSheet, 49},
    {"alt_f", "", 0, "<A-f>", Command::FindPrompt, 33},
    {"up", "", 0, "<Up>", Command::LineUp, 72},
    {"ctrl_left_in_column_1", "ab", 0, "<C-Left>", Command::LineUp, 72},
    {"down", "", 0, "<Down>", Command::LineDown, 80},
    {"ctrl_right_beyond_the_end", "ab", 2, "<C-Right>", Command::LineDown, 80},
    {"ctrl_a", "", 0, "<C-a>", Command::ScrollUp, 87},
    {"ctrl_x", "", 0, "<C-x>", Command::ScrollUp, 87},
    {"shift_f4", "", 0, "<S-F4>", Command::ScrollUp, 87},
    {"other_control_key", "", 0, "<C-b>", Command::ScrollDown, 116},
    {"page_up", "", 0, "<PgUp>", Command::PageUp, 73},
    {"page_down", "", 0, "<PgDn>", Command::PageDown, 81},
    {"ctrl_page_up", "", 0, "<C-PgUp>", Command::HalfwayUp, 132},
    {"ctrl_page_down", "", 0, "<C-PgDn>", Command::HalfwayDown, 118},
    {"ctrl_home", "", 0, "<C-Home>", Command::FirstLine, 119},
    {"ctrl_end", "", 0, "<C-End>", Command::LastLine, 117},
    {"alt_z", "", 0, "<A-z>", Command::SplitLine, 44},
    {"alt_b", "", 0, "<A-b>", Command::SplitLine, 48},
    {"alt_c", "", 0, "<A-c>", Command::DuplicateLine, 46},
    {"alt_u", "1", 1, "<A-u>", Command::Undo, 22},
    {"alt_y", "", 0, "<A-y>", Command::Redo, 21},
    {"alt_w", "", 0, "<A-w>", Command::CopyValue, 17},
    {"alt_l", "", 0, "<A-l>", Command::CopyText, 38},
    {"alt_a", "", 0, "<A-a>", Command::Recalculate, 30},
    {"f10", "", 0, "<F10>", Command::Exit, 68},
    {"ctrl_c", "", 0, "<C-c>", Command::Exit, 68},
    {"unknown_extended_key", "", 0, "<A-q>", Command::None, 16},
};

void PrintTo(const ExitCase& c, std::ostream* out) {
  *out << c.name;
}

class EditorExitTest : public EditorTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(EditorExitTest, HandsBackTheCommandOfTheKey) {
  const ExitCase& c = GetParam();
  // These texts are plain ASCII, so they need no conversion to code page 437.
  text = c.text;
  column = c.column;
  edit(c.keys);
  // Command and code are compared with the literal values of the table, not with the result of a
  // helper, so a changed mapping shows up here.
  EXPECT_EQ(exit, (EditorExit{c.command, c.code}));
}

INSTANTIATE_TEST_SUITE_P(Exits, EditorExitTest, ::testing::ValuesIn(ExitCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The cases above reach every command: a command added later needs its key here too.
TEST(EditorExits, CasesReachEveryCommand) {
  // The size comes from BigNumber, which therefore has to keep the highest value: a command above
  // it would index past the end of the vector.
  std::vector<bool> reached(static_cast<std::size_t>(Command::BigNumber) + 1, false);
  for (const ExitCase& c : ExitCases) reached[static_cast<std::size_t>(c.command)] = true;
  for (std::size_t i = 0; i < reached.size(); ++i) EXPECT_TRUE(reached[i]) << "command " << i;
}

// An extended key the editor does not handle hands back its scan code and the command that code
// stands for, whatever key it is.
TEST_F(EditorTest, EveryUnhandledExtendedKeyHandsBackItsScanCode) {
  // Counts the keys that ended a visit with their own scan code, as proof that the loop really
  // compared something.
  int handedBack = 0;
  for (int scanCode = 1; scanCode < 256; ++scanCode) {
    const auto code = static_cast<std::uint8_t>(scanCode);
    if (code == platform::scan::F1 || code == platform::scan::F2) continue;  // events
    // A key the editor handles itself does not end the visit; the Escape after it then does.
    t.keys() = platform::HeadlessKeyboard(
        {{platform::Key::extended(code)}, {platform::Key::plain(platform::keycode::Escape)}});
    text = "ab";
    // Column 1 of "ab" has a character on either side, so Left moves within the line here; at
    // column 0 it would end the visit.
    state.cursorColumn = 1;
    exit = editLine(t.app, EditRow, 3, EditWidth, text);
    // A handled key lets the visit run on to the Escape, whose code is 27, and is skipped as it
    // has no exit of its own.
    if (exit.code != code) continue;
    ++handedBack;
    EXPECT_EQ(exit, exitWithCode(code)) << scanCode;
  }
  // Without this bound the test would also pass if every code were skipped above.
  EXPECT_GT(handedBack, 200);
}

TEST_F(EditorTest, TabSetsTheAlignmentColumnForTheFollowingLines) {
  text = "12.5";
  edit("<tab>");
  // The marker, four blanks and "12" fill columns 0 to 6, so the decimal point lands on column 7,
  // and that column is remembered.
  EXPECT_EQ(state.alignColumn, 7);
  EXPECT_EQ(text.find('.'), 7u);
  // A new text with three digits before the point gets one blank less, which puts its point on the
  // same column 7.
  text = "123.75";
  edit("<tab>");
  EXPECT_EQ(text.find('.'), 7u);
  text = text + "";
  column = 9;
  edit("<tab>");
  // The text now starts with the marker and the cursor is not at column 0, so Tab moves the point
  // to the cursor, at column 9, instead of ending the visit as Enter.
  EXPECT_EQ(exit, exitOfKey("Σ"));
  EXPECT_EQ(state.alignColumn, 9);
  EXPECT_EQ(text.find('.'), 9u);
}

TEST_F(EditorTest, CtrlCAsksTheMainLoopToSaveAndEnd) {
  text = "1+1";
  edit("<C-c>");
  // The exit is the same as that of F10; exitRequested is what tells the two apart.
  EXPECT_EQ(exit, exitOfKey("<F10>"));
  EXPECT_TRUE(t.app.exitRequested);
  EXPECT_EQ(text, "1+1");
}

TEST_F(EditorTest, DrawsTheVisiblePartAndPlacesTheCursor) {
  text = "abc";
  column = 3;
  edit("d<F3>");
  EXPECT_EQ(rowText(t.screen(), 0, EditRow, 3, 56), "abcd" + std::string(52, ' '));
  EXPECT_EQ(attributeAt(t.screen(), 0, EditRow, 3), colours(0, 7));
  EXPECT_EQ(t.screen().row(), EditRow);
  // After the d the cursor is at column 4 of the text, and the text starts at screen column 3,
  // which makes 7. The status line below counts from 1 and shows Col 5.
  EXPECT_EQ(t.screen().column(), 7);
  EXPECT_TRUE(t.screen().cursorVisible());
  EXPECT_EQ(t.screen().cursorStart(), 10);
  EXPECT_EQ(t.screen().cursorEnd(), 13);
  // The status line follows every editing key.
  EXPECT_EQ(rowText(t.screen(), 0, 25, 1, 16), " Line 1  Col 5  ");
}

TEST_F(EditorTest, RowColourFollowsTheBandAndMoveMode) {
  state.currentLine = 4;
  edit("a<C-a>");
  EXPECT_EQ(attributeAt(t.screen(), 0, EditRow, 3), colours(0, 3));
  state.moveMode = 1;
  edit("a<C-a>");
  EXPECT_EQ(attributeAt(t.screen(), 0, EditRow, 3), colours(7, 5));
}

TEST_F(EditorTest, LongLinesScrollHalfAWidth) {
  const std::string typed = "0123456789012345678901234567890123456789012345678901234567890";
  // The 57th character no longer fits the 56 columns with the cursor behind it, which triggers the
  // scroll.
  edit(typed.substr(0, 60) + "<C-a>");
  EXPECT_EQ(state.scrollOffset, 29);  // at column 57: 57 - 56 / 2
  // scrollOffset counts from 1, so offset 29 makes index 28 the first visible character. The 32
  // characters from there to the end leave 24 of the 56 columns blank.
  EXPECT_EQ(rowText(t.screen(), 0, EditRow, 3, 56), typed.substr(28, 32) + std::string(24, ' '));
  EXPECT_EQ(t.screen().column(), 3 + 60 + 1 - 29);
  // A navigation key hands the column back relative to the first visible character.
  column = 60;
  edit("<down>");
  EXPECT_EQ(exit, exitOfKey("<Down>"));
  // The entry scroll follows the same rule, 60 - 56 / 2 = 32, so the column handed back is 29.
  EXPECT_EQ(state.cursorColumn, 60 + 1 - 32);  // a visit at column 60 scrolls on entry
  column = 60;
  edit("<right><down>");
  EXPECT_EQ(state.cursorColumn, 61 + 1 - 32);  // column 61 is still visible
  column = 60;
  edit("<home><F3>");
  // Home returns to column 0, which is left of the visible part, so the line scrolls back to its
  // beginning.
  EXPECT_EQ(state.scrollOffset, 1);
  EXPECT_EQ(exit, exitOfKey("<F3>"));
  EXPECT_EQ(rowText(t.screen(), 0, EditRow, 3, 56), typed.substr(0, 56));
}

TEST_F(EditorTest, AFullTextTakesNoMoreCharacters) {
  // 2000 characters are the limit for typed text.
  text = Text(2000, 'a');
  column = 3;
  edit("x<C-a>");
  EXPECT_EQ(text, Text(2000, 'a'));
  // The refused x still moves the cursor, from column 3 to the end of the text.
  EXPECT_EQ(state.cursorColumn, 2000);
  // Ctrl+V is not limited.
  state.findText = "bc";
  column = 0;
  edit("<C-v><C-a>");
  EXPECT_EQ(text, "bc" + Text(2000, 'a'));
  text.resize(1999);
  // One character below the limit, a single key still fits: the pound sign becomes the 2000th
  // character.
  column = 1999;
  edit("<F5><C-a>");
  EXPECT_EQ(text, "bc" + Text(1997, 'a') + testing::cp437Text("£"));
}

TEST_F(EditorTest, ApostropheSuspendsTheExtensionUntilTheEditorReturns) {
  state.extMode = 1;
  edit("'<C-a>");
  EXPECT_EQ(text, "'");
  EXPECT_EQ(state.extMode, 1);
  // The status line drawn after the apostrophe shows the suspension.
  EXPECT_EQ(rowText(t.screen(), 0, 25, 32, 10), "   Ext off");
  // Expansion works again in the next visit, although the line holds an apostrophe to the right of
  // the cursor.
  edit("s<C-a>");
  EXPECT_EQ(text, "sin '");
}

TEST_F(EditorTest, KeysTypedAheadAreDiscarded) {
  // The a is already waiting when the editor starts and is dropped; b and Enter arrive afterwards
  // and are edited.
  edit("<now>ab<enter>");
  EXPECT_EQ(text, "b");
}

TEST_F(EditorTest, FindPromptOnTheBottomRowLeavesTheStatusLine) {
  t.screen().putText(0, 25, 1, std::string(80, 'x'), 7);
  testing::appendKeys(t, "ab<enter>");
  // The prompt edits findText in place, in columns 7 to 20 of row 25. For this row the editor must
  // not draw its status line, which would overwrite the prompt: the x's on both sides have to
  // survive.
  editLine(t.app, 25, 7, 14, state.findText);
  EXPECT_EQ(state.findText, "ab");
  EXPECT_EQ(rowText(t.screen(), 0, 25),
            std::string(6, 'x') + "ab" + std::string(12, ' ') + std::string(60, 'x'));
}

TEST_F(EditorTest, HelpPageMovesTheCursorToColumn1AndItsClosingKeyIsEdited) {
  text = "abc";
  column = 3;
  edit("<F1>x<C-a>");
  // The cursor was at column 3, but showing the help page sets it to 1. The x that closes the page
  // is then inserted there, between a and b.
  EXPECT_EQ(text, "axbc");
  EXPECT_EQ(state.cursorColumn, 2);
  EXPECT_EQ(state.interrupted, 0);  // cleared after the key
  // A second F1 closes the page and arrives as a plain extended key.
  edit("<F1><F1>");
  // Serving the first F1 turned its event off, so the second one closes the page and then ends the
  // visit as an unhandled key, with the column still at 1.
  EXPECT_EQ(exit, exitOfKey("<F1>"));
  EXPECT_EQ(state.cursorColumn, 1);
  EXPECT_EQ(t.screen().visiblePage(), 0);
}

TEST_F(EditorTest, F2ChangesTheSchemeWhileEditing) {
  edit("<F2>a<C-a>");
  // The scheme steps from 0 to 1 in the middle of the visit, and the a typed afterwards still
  // reaches the text. The redraw must leave the cursor visible again.
  EXPECT_EQ(state.palette[16], 1);
  EXPECT_EQ(text, "a");
  EXPECT_TRUE(t.screen().cursorVisible());
}

TEST_F(EditorTest, AltRInsertsThePickedShortcut) {
  // With no shortcut lines the picker beeps and its template text is inserted.
  text = "ab";
  column = 1;
  edit("<A-r><C-a>");
  EXPECT_EQ(text, "a<:No shortcuts found>b");
  // The inserted text has 21 characters and starts at column 1, so the cursor ends at 22.
  EXPECT_EQ(state.cursorColumn, 22);
  EXPECT_EQ(t.sounds(), std::vector<std::string>{"beep"});
  // Enter in an open picker inserts the entry's text, Esc the empty text.
  t.app.sheet.line(1) = "<x^2:square";
  // The line set above is now the one entry. Its text stands between "<" and ":", so Enter inserts
  // the three characters of "x^2" and moves the cursor from 1 to 4.
  state.lastLine = 1;
  text = "ab";
  edit("<A-r><enter><C-a>");
  EXPECT_EQ(text, "ax^2b");
  EXPECT_EQ(state.cursorColumn, 4);
  edit("<A-r><esc><C-a>");
  EXPECT_EQ(text, "ax^2b");
  // Inserting the empty text leaves the cursor where the visit started.
  EXPECT_EQ(state.cursorColumn, 1);
}

TEST_F(EditorTest, MemoryFullBeforeAnInsertionEntersTheRecovery) {
  // The work file path points into a folder of its own, so that the recovery does not touch the
  // real one; it is removed at the end.
  const auto folder = std::filesystem::temp_directory_path() / "formulon_editor_memory";
  std::filesystem::create_directories(folder);
  state.workFilePath = (folder / "TALLY.FML").string();
  state.extMode = 1;
  // A large find text uses up the memory until about 3000 bytes are left, too few for the editor
  // to accept another character.
  state.findText.assign(static_cast<std::size_t>(freeTextMemory() - 3000), 'f');
  text = "abc";
  testing::appendKeys(t, "'x<esc><esc><esc>");
  state.cursorColumn = 1;
  // editLine is called directly, since it leaves by an exception and has no exit to store. The
  // text must come through unchanged, with neither the apostrophe nor the x.
  EXPECT_THROW(editLine(t.app, EditRow, 3, EditWidth, text), MemoryFullRestart);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(state.extMode, 1);  // the suspension ends on this way out too
  state.findText.clear();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace formulon::screen
