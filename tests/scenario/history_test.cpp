// Undo (Alt+U) and redo (Alt+Y) through whole-program runs: each kind of change to the sheet
// undone and redone, a change after undo, the bounds of the history, and the memory-full recovery
// as it comes without a history.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "scenario_runner.h"
#include "settings_text.h"
#include "text_memory.h"

namespace formulon::testing {
namespace {

using Lines = std::vector<std::string>;

// The sheet lines of a saved working file (UTF-8 glyphs), without the settings record and without
// the empty lines after the last text.
Lines sheetOf(const std::optional<std::string>& file) {
  Lines lines;
  if (!file) return lines;
  for (std::size_t start = file->find("\r\n") + 2; start < file->size();) {
    const std::size_t end = file->find("\r\n", start);
    lines.push_back(platform::toUtf8(file->substr(start, end - start)));
    start = end + 2;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::string fileOf(const Lines& lines, int line, int column) {
  std::vector<std::string> records{defaultSettings(line, column)};
  for (const std::string& text : lines) records.push_back(cp437Of(text));
  return workFileOf(records);
}

struct Change {
  const char* name;
  Lines sheet;  // before the change, with the cursor at line, column (0-based)
  int line;
  int column;
  std::string keys;
  Lines changed;  // after it
};

void PrintTo(const Change& change, std::ostream* out) {
  *out << change.name;
}

const Change Changes[] = {
    {"typed_text", {"12"}, 0, 0, "<End>+3", {"12+3"}},
    {"one_stay_is_one_step", {"1"}, 0, 1, "a<Esc><End>b<Esc><End>c", {"1abc"}},
    {"insert_line", {"a", "b"}, 1, 0, "<A-i>", {"a", "", "b"}},
    {"delete_line", {"a", "b", "c"}, 1, 0, "<A-d>", {"a", "c"}},
    {"delete_the_last_line", {"a", "b"}, 1, 0, "<A-d>", {"a"}},
    {"duplicate_line", {"a", "b"}, 0, 0, "<A-c>", {"a", "a", "b"}},
    {"break_line", {"abcd"}, 0, 2, "<A-z>", {"ab", "cd"}},
    {"join_lines", {"ab", "cd"}, 1, 0, "<BS>", {"abcd"}},
    {"move_a_line_in_move_mode", {"a", "b", "c"}, 2, 0, "<F3><Up><Up><F3>", {"c", "a", "b"}},
    {"paste_of_lines", {"'x"}, 0, 2, "<paste>1\n2\n3</paste>", {"'x1", "2", "3"}},
    {"big_number_answer", {"12", "/5"}, 1, 0, "<C-Enter>", {"12", "/5", "=2 :2"}},
    {"store_into_a_line", {"5>£3", "'x", "y"}, 0, 0, "<Enter>", {"5>£3", "'x", " 5 y"}},
    {"recalculation",
     {"'sheet", "2>£4", "'x", "y"},
     3,
     0,
     "<A-a>",
     {"'sheet", "2>£4", "'x", " 2 y"}},
};

class UndoRedo : public ::testing::TestWithParam<Change> {};

// The change, then Alt+U: the sheet as before and the cursor where the change was made; then
// Alt+Y: the change again.
TEST_P(UndoRedo, UndoPutsBackAndRedoDoesAgain) {
  const Change& change = GetParam();
  const std::string file = fileOf(change.sheet, change.line, change.column);
  const ScenarioResult changed = runScenario({file, change.keys + "<F10>", {}});
  ASSERT_EQ(sheetOf(changed.saved), change.changed);

  const ScenarioResult undone = runScenario({file, change.keys + "<A-u><F10>", {}});
  EXPECT_EQ(sheetOf(undone.saved), change.sheet);
  EXPECT_EQ(undone.state.currentLine, change.line);
  EXPECT_EQ(undone.state.cursorColumn, change.column);
  EXPECT_EQ(undone.sounds, changed.sounds) << "undo beeps when nothing is undone";

  const ScenarioResult redone = runScenario({file, change.keys + "<A-u><A-y><F10>", {}});
  EXPECT_EQ(sheetOf(redone.saved), change.changed);
  EXPECT_EQ(redone.sounds, changed.sounds);
}

INSTANTIATE_TEST_SUITE_P(EachKindOfChange, UndoRedo, ::testing::ValuesIn(Changes),
                         [](const auto& param) { return std::string(param.param.name); });

// Undo and redo go back and forth through the steps in order; the values come back with the
// texts, also those computed after the typing.
TEST(History, StepsAreUndoneNewestFirstWithTheirValues) {
  const std::string keys = "2+3<Enter>4*5<Enter><Up><A-d><A-u><A-u><A-u><A-y><A-y><F10>";
  const ScenarioResult result = runScenario({std::nullopt, keys, {}});
  EXPECT_EQ(sheetOf(result.saved), (Lines{"2+3", "4*5"}));
  EXPECT_NE(result.rows[1].find("=  5.00000000000"), std::string::npos) << result.rows[1];
  EXPECT_NE(result.rows[2].find("=  20.0000000000"), std::string::npos) << result.rows[2];
  EXPECT_EQ(result.state.currentLine, 1);
  EXPECT_TRUE(result.sounds.empty());
}

// A change after an undo drops the steps that could have been redone: Alt+Y then beeps.
TEST(History, ChangeAfterUndoDropsTheRedoSteps) {
  const ScenarioResult result = runScenario({std::nullopt, "a<Enter>b<Enter><A-u>c<A-y><F10>", {}});
  EXPECT_EQ(sheetOf(result.saved), (Lines{"a", "c"}));
  EXPECT_EQ(result.sounds, (Lines{"beep"}));
  EXPECT_EQ(result.rows[24].substr(0, 16), " Nothing to redo");
}

// Text typed and deleted again while the cursor stays on the line is no step.
TEST(History, TextTypedAndTakenBackIsNoStep) {
  const ScenarioResult result =
      runScenario({std::nullopt, "'x<Down><Home>ab<BS><BS><A-u><F10>", {}});
  EXPECT_EQ(sheetOf(result.saved), Lines{});
  EXPECT_EQ(result.state.currentLine, 0);
  EXPECT_TRUE(result.sounds.empty());
}

// A load brings nothing that can be undone, and the history is not saved with the sheet.
TEST(History, NothingBeforeTheLoadCanBeUndone) {
  const ScenarioResult first = runScenario({std::nullopt, "a<Enter>b<F10>", {}});
  const ScenarioResult second = runScenario({*first.saved, "<A-u><F10>", {}});
  EXPECT_EQ(sheetOf(second.saved), (Lines{"a", "b"}));
  EXPECT_EQ(second.sounds, (Lines{"beep"}));
}

// Random edits of a small sheet, undo and redo among them: undoing every step gives back the sheet
// as it was loaded, and redoing them all again the sheet as the edits left it once what they
// undid is redone. (No Ctrl+Enter: its help lines, broken up, could make an endless loop of a
// line reference.)
TEST(History, UndoingEveryStepOfRandomEditsGivesBackTheSheet) {
  std::vector<std::string> keys;
  const std::string alphabet =
      "a|1|+|'| |<Enter>|<Up>|<Down>|<Left>|<Right>|<Home>|<End>|<BS>|<Del>|<A-i>|<A-d>|<A-c>|"
      "<A-z>|<F3>|<Esc>|<Tab>|<PgDn>|<C-Home>|<C-End>|<A-u>|<A-y>|<A-a>|<paste>7\n8 9\n</paste>";
  for (std::size_t at = 0; at < alphabet.size();) {
    const std::size_t end = std::min(alphabet.find('|', at), alphabet.size());
    keys.push_back(alphabet.substr(at, end - at));
    at = end + 1;
  }
  const std::string file = fileOf({"12", "'note", "+5", "x=3", "", "2x"}, 2, 0);
  const std::string undoAll = [] {
    std::string all;
    for (int k = 0; k < 60; ++k) all += "<A-u>";
    return all;
  }();
  const std::string redoAll = [] {
    std::string all;
    for (int k = 0; k < 60; ++k) all += "<A-y>";
    return all;
  }();
  std::mt19937 random(26);
  for (int run = 0; run < 40; ++run) {
    std::string edits;
    for (int k = 0; k < 60; ++k) edits += keys[random() % keys.size()];
    edits += "<Esc>";
    const ScenarioResult undone = runScenario({file, edits + undoAll + "<F10>", {}});
    EXPECT_EQ(sheetOf(undone.saved), sheetOf(file)) << edits;
    const ScenarioResult edited = runScenario({file, edits + redoAll + "<F10>", {}});
    const ScenarioResult redone = runScenario({file, edits + undoAll + redoAll + "<F10>", {}});
    EXPECT_EQ(sheetOf(redone.saved), sheetOf(edited.saved)) << edits;
  }
}

// On a full sheet an insertion pushes the last line beyond it, where undo could not fetch it
// back: the history starts afresh, and the save keeps every line once.
TEST(History, FullSheetStartsAfreshAfterAChangeOfLines) {
  Lines full;
  for (int i = 1; i <= 2001; ++i) full.push_back("'" + std::to_string(i));
  const ScenarioResult result = runScenario({fileOf(full, 4, 0), "a<A-i><A-u><F10>", {}});
  Lines expected = full;
  expected[4] = "a'5";
  expected.insert(expected.begin() + 4, "");
  EXPECT_EQ(sheetOf(result.saved), expected);
  EXPECT_EQ(result.sounds, (Lines{"beep"}));
}

// More than a thousand steps can be undone.
TEST(History, HoldsAThousandStepsAndMore) {
  std::string keys;
  for (int i = 0; i < 1100; ++i) keys += "1<Down>";
  for (int i = 0; i < 1099; ++i) keys += "<A-u>";
  const ScenarioResult result = runScenario({std::nullopt, keys + "<F10>", {}});
  EXPECT_EQ(sheetOf(result.saved), (Lines{"1"}));
  EXPECT_TRUE(result.sounds.empty());
}

// Beyond its bound in bytes the history drops its oldest steps: of five lines of 2000 characters,
// room for three steps leaves the first two lines as they are.
TEST(History, BoundInBytesDropsTheOldestSteps) {
  std::string keys;
  for (char c : std::string("abcde")) keys += std::string(2000, c) + "<Down><Home>";
  keys += "<A-u><A-u><A-u><A-u><F10>";
  const auto prepare = [](App& app) { app.history.setByteLimit(3 * 2000 + 1000); };
  const ScenarioResult result = runScenario({std::nullopt, keys, prepare});
  EXPECT_EQ(sheetOf(result.saved), (Lines{std::string(2000, 'a'), std::string(2000, 'b')}));
  EXPECT_EQ(result.sounds, (Lines{"beep"}));
}

// The history lives outside the text memory: typing into a nearly full one finds it short at the
// same character whether the history holds the steps of the lines typed before or none, and
// after the recovery nothing can be undone.
TEST(History, MemoryFullComesAsWithoutAHistory) {
  const ScopedTextMemory pool(1 << 20);
  const auto typing = [](std::int64_t historyBytes) {
    return [historyBytes](App& app) {
      leaveFreeTextMemory(app.sheet.line(Sheet::Slots - 1), 7000);
      app.history.setByteLimit(historyBytes);
    };
  };
  std::string keys;
  for (char c : std::string("abc")) keys += "'" + std::string(600, c) + "<Enter>";
  keys += std::string(2000, 'y') + "<Esc><A-u><F10>";
  const ScenarioResult kept = runScenario({std::nullopt, keys, typing(History::DefaultByteLimit)});
  const ScenarioResult none = runScenario({std::nullopt, keys, typing(0)});

  ASSERT_TRUE(kept.backup);
  ASSERT_TRUE(none.backup);
  EXPECT_EQ(*kept.backup, *none.backup);
  EXPECT_EQ(sheetOf(kept.backup).size(), 4u)
      << "the memory ran short while the last line was typed";
  EXPECT_EQ(sheetOf(kept.saved), sheetOf(kept.backup));
  EXPECT_EQ(kept.sounds, (Lines{"beep", "beep"}));  // the recovery's, and Alt+U's
}

}  // namespace
}  // namespace formulon::testing
