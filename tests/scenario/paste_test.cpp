// Whole-program runs of pastes too large for a scenario file: a block of many lines, and a
// block pasted into a sheet that has no line to spare.
#include <gtest/gtest.h>

#include "scenario_runner.h"
#include "settings_text.h"

namespace formulon::testing {
namespace {

std::vector<std::string> numberedLines(int first, int last) {
  std::vector<std::string> lines;
  for (int i = first; i <= last; ++i) lines.push_back(std::to_string(i));
  return lines;
}

std::string pasteOf(const std::vector<std::string>& lines, std::string_view lineBreak) {
  std::string text;
  for (const std::string& line : lines) text += line + std::string(lineBreak);
  return "<paste>" + text + "</paste>";
}

// Each pasted line break starts a new editing visit, which drops keys typed ahead: none of the
// paste may be lost among them.
TEST(Paste, ABlockOfManyLinesBecomesAsManySheetLines) {
  const std::vector<std::string> block = numberedLines(1, 700);
  const ScenarioResult result =
      runScenario({{}, "ab<Left>" + pasteOf(block, "\r\n") + "<F10>", {}});
  std::vector<std::string> expected = block;
  expected.front() = "a" + expected.front();
  expected.push_back("b");
  expected.insert(expected.begin(), settingsWith("B=700 C=684"));  // the cursor on "b"
  ASSERT_TRUE(result.saved);
  EXPECT_TRUE(*result.saved == workFileOf(expected)) << result.saved->substr(0, 200);
}

// On a full sheet each split pushes the last line beyond it, and the save writes those lines
// back after the sheet: nothing is lost.
TEST(Paste, LineBreaksOnAFullSheetKeepEveryLine) {
  std::vector<std::string> records = numberedLines(0, 2000);
  records.insert(records.begin(), defaultSettings(0, 0));
  const ScenarioResult result =
      runScenario({workFileOf(records), pasteOf({"x", "y"}, "\n") + "<F10>", {}});
  records[0] = defaultSettings(2, 0);
  records.insert(records.begin() + 1, {"x", "y"});
  EXPECT_TRUE(result.sounds.empty());
  ASSERT_TRUE(result.saved);
  EXPECT_TRUE(*result.saved == workFileOf(records)) << result.saved->substr(0, 200);
}

// Past the end of a full sheet the paste goes on beyond it: the saved file reads as the sheet
// would if it had room, and the rest of the line the paste went into joins its last line.
TEST(Paste, LinesPastTheEndOfAFullSheetKeepTheirOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> before;  // the sheet, the cursor on its last line, column 1
    std::vector<std::string> pasted;  // joined by line breaks, none after the last
    std::vector<std::string> after;
  };
  std::vector<std::string> fullSheet;
  for (int i = 1; i <= 2001; ++i) fullSheet.push_back("L" + std::to_string(i));
  std::vector<std::string> fullSheetThen = fullSheet;
  fullSheetThen.back() = "a";
  fullSheetThen.insert(fullSheetThen.end(), {"b", "cL2001"});
  std::vector<std::string> numbered;
  for (int i = 1; i <= 2005; ++i) numbered.push_back("L" + std::to_string(i));
  const Case cases[] = {
      {"empty_sheet", {""}, numbered, numbered},
      {"last_line_of_a_full_sheet", fullSheet, {"a", "b", "c"}, fullSheetThen},
  };
  for (const Case& test : cases) {
    std::vector<std::string> records = test.before;
    records.insert(records.begin(), defaultSettings(static_cast<int>(test.before.size()) - 1, 0));
    std::string text;
    for (const std::string& line : test.pasted) text += (text.empty() ? "" : "\n") + line;
    const ScenarioResult result =
        runScenario({workFileOf(records), "<paste>" + text + "</paste><F10>", {}});
    ASSERT_TRUE(result.saved) << test.name;
    EXPECT_TRUE(sheetLinesOf(*result.saved) == test.after) << test.name;
    EXPECT_EQ(result.state.currentLine, 2000) << test.name;
  }
}

}  // namespace
}  // namespace formulon::testing
