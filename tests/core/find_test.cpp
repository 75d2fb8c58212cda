#include "core/find.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_app.h"

namespace formulon {
namespace {

using testing::TestApp;

void loadSheet(App& app, const std::vector<Text>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) app.sheet.lineText[i] = lines[i];
  app.state.lastLine = static_cast<std::int16_t>(lines.size()) - 1;
}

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
    t.app.state.cursorColumn = 9;
    t.app.state.findText = c.findText;
    findNext(t.app);
    EXPECT_EQ(t.app.state.currentLine, c.line);
    EXPECT_EQ(t.app.state.cursorColumn, c.column);
    EXPECT_EQ(toneCount(t), c.tones);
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

}  // namespace
}  // namespace formulon
