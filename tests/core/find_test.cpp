/*
 * Runs findNext and findPrompt against a TestApp that holds a sheet, a scripted key queue, a
 * screen and a log of sounds. The search tests set the cursor line and findText, then compare
 * where the cursor lands, which tones sounded and how the view is placed. The prompt tests queue
 * their keys first, because findPrompt takes its input from that queue, and then check the state
 * it leaves behind.
 */
#include "core/find.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/key_script.h"
#include "test_app.h"

namespace formulon {
namespace {

using testing::loadSheet;
using testing::TestApp;

int toneCount(const TestApp& t) {
  return static_cast<int>(std::count(t.sounds().begin(), t.sounds().end(), "tone 3000 0.2"));
}

struct FindCase {
  const char* name;
  std::vector<Text> lines;
  int start;
  Text findText;
  int line;    // expected currentLine
  int column;  // expected cursorColumn
  int tones;   // wrap tones
};

// The search begins on the line below start, and a hit leaves the cursor just behind the match: in
// "x foo" the match at index 2 is 3 long, so column 5. Wrapping past the end sounds a tone, unless
// start is already the last line or beyond it. The start line itself comes last and is searched
// from its beginning: "xabcab" gives 1 + 2 = 3. The characters ` and @ differ by 32, as small and
// capital letters do, so that row catches folding of non-letters.
const std::vector<FindCase> FindCases = {
    {"NextOccurrenceBelowTheCursor", {"foo", "foo", "x foo"}, 1, "foo", 2, 5, 0},
    {"FromTheLastLineWrapsAtOnceWithoutTone", {"alpha", "beta", "gamma"}, 2, "a", 0, 1, 0},
    {"BelowTheLastLineWrapsAtOnce", {"alpha", "beta"}, 5, "bet", 1, 3, 0},
    {"NowhereEndsOnTheStartLineInColumnOne", {"one", "two", "three"}, 0, "zz", 0, 0, 1},
    {"OnlyInTheStartLineIsFoundAfterTheWrap", {"xabcab", "c", "d"}, 0, "ab", 0, 3, 1},
    {"WrapFindsALineAboveTheStart", {"key", "a", "b", "c"}, 2, "KEY", 0, 3, 1},
    {"CapitalsFindSmallLetters", {"x", "y", "a word here"}, 0, "WORD", 2, 6, 0},
    {"SmallLettersFindCapitals", {"x", "ONE Word"}, 0, "one w", 1, 5, 0},
    {"CapitalUmlautFindsSmallUmlaut", {"x", "gr\x84n"}, 0, "GR\x8EN", 1, 4, 0},
    {"AccentedCapitalsFold",
     {"x", "\x82\x81\x87\xA4\x86\x94"},
     0,
     "\x90\x9A\x80\xA5\x8F\x99",
     1,
     6,
     0},
    {"OnlyLettersFold", {"x", "`", "@"}, 0, "@", 2, 1, 0},
    {"AeIsNotFolded", {"x", "\x91", "\x92"}, 0, "\x92", 2, 1, 0},
    {"EmptyTextFindsTheNextNonEmptyLine", {"a", "", "c"}, 0, "", 2, 0, 0},
};

TEST(FindNext, Table) {
  for (const FindCase& c : FindCases) {
    SCOPED_TRACE(c.name);
    TestApp t;
    loadSheet(t.app, c.lines);
    t.app.state.currentLine = static_cast<std::int16_t>(c.start);
    // No row expects column 9, so a search that leaves the column untouched fails.
    t.app.state.cursorColumn = 9;
    t.app.state.findText = c.findText;
    findNext(t.app);
    EXPECT_EQ(t.app.state.currentLine, c.line);
    EXPECT_EQ(t.app.state.cursorColumn, c.column);
    EXPECT_EQ(toneCount(t), c.tones);
    // The whole log is compared too, because toneCount passes over sounds with another text.
    EXPECT_EQ(t.sounds().size(), static_cast<std::size_t>(c.tones));
    EXPECT_EQ(t.app.state.findText, c.findText);
  }
}

TEST(FindNext, PlacesTheFoundLineAtTheBottomOfTheView) {
  TestApp t;
  std::vector<Text> lines(40, "filler");
  lines[30] = "target";
  loadSheet(t.app, lines);
  t.app.state.viewSpan = 16;
  t.app.state.findText = "targ";
  findNext(t.app);
  EXPECT_EQ(t.app.state.currentLine, 30);
  EXPECT_EQ(t.app.state.topLine, 30 - 16 + 2);
  EXPECT_EQ(t.app.state.bottomLine, 30);
}

void appendKeys(TestApp& t, std::string_view script) {
  std::vector<platform::ScriptKey> keys;
  std::string error;
  ASSERT_TRUE(platform::parseKeyScript(script, keys, error)) << error;
  t.keys().append(keys);
}

struct PromptCase {
  const char* name;
  Text findText;
  Text findPrevious;
  const char* keys;
  Text afterText;
  Text afterPrevious;
  int line;  // currentLine afterwards; the cursor starts on line 0, column 4
  int column;
};

TEST(FindPrompt, Keys) {
  const std::vector<PromptCase> cases = {
      {"TypeAndEnterSearches", "", "", "abc<Enter>", "abc", "", 2, 7},
      {"EnterSearchesForTheKeptText", "x", "", "<Enter>", "x", "", 1, 1},
      {"EscapeChangesNothing", "x", "p", "yz<Esc>", "xyz", "p", 0, 4},
      {"UpRemembersAndClears", "abc", "old", "<Up><Esc>", "", "abc", 0, 4},
      {"UpOnAnEmptyFieldKeepsTheRemembered", "", "old", "<Up><Esc>", "", "old", 0, 4},
      {"DownBringsTheRememberedBack", "abc", "", "<Up>zz<Down><Enter>", "abc", "abc", 2, 7},
      {"PgUpClears", "abc", "", "<PgUp>x<Enter>", "x", "", 1, 1},
      {"PgDnClears", "abc", "", "<PgDn><Esc>", "", "", 0, 4},
      {"OtherKeysOnlyRedrawThePrompt", "ab", "", "<F3>c<Enter>", "abc", "", 2, 7},
  };
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestApp t;
    loadSheet(t.app, {"first", "x", "the abc line"});
    t.app.state.cursorColumn = 4;
    t.app.state.findText = c.findText;
    t.app.state.findPrevious = c.findPrevious;
    appendKeys(t, c.keys);
    findPrompt(t.app);
    // A prompt that ended before its last scripted key would leave keys behind.
    EXPECT_TRUE(t.keys().exhausted());
    EXPECT_EQ(t.app.state.findText, c.afterText);
    EXPECT_EQ(t.app.state.findPrevious, c.afterPrevious);
    EXPECT_EQ(t.app.state.currentLine, c.line);
    EXPECT_EQ(t.app.state.cursorColumn, c.column);
  }
}

TEST(FindPrompt, DrawsThePromptOnTheBottomRow) {
  TestApp t;
  loadSheet(t.app, {"a"});
  t.app.state.findText = "abc";
  appendKeys(t, "<Esc>");
  findPrompt(t.app);
  std::string row;
  for (int c = 1; c <= 21; ++c) row += static_cast<char>(t.screen().cell(0, 25, c).ch);
  EXPECT_EQ(row, "Find: abc            ");
}

TEST(FindPrompt, CtrlCEndsThePromptWithoutSearching) {
  TestApp t;
  loadSheet(t.app, {"abc", "abc"});
  t.app.state.findText = "abc";
  appendKeys(t, "<C-c>");
  findPrompt(t.app);
  EXPECT_TRUE(t.app.exitRequested);
  EXPECT_EQ(t.app.state.currentLine, 0);
}

}  // namespace
}  // namespace formulon
