// Whole-program runs with the text memory as the user meets it: lines of any length read back as
// written, the memory-full recovery reached by typing and by inserting lines, a backup that cannot
// be written, a big-number function stopped by the memory check, and files larger than the sheet
// or the pool saved back with every line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "eval/evaluator.h"
#include "scenario_runner.h"
#include "settings_text.h"
#include "test_app.h"
#include "text_memory.h"
#include "workfile/working_file.h"

namespace formulon::testing {
namespace {

// The records of a working file, without their CR LF.
std::vector<std::string> recordsOf(const std::string& file) {
  std::vector<std::string> records;
  for (std::size_t start = 0; start < file.size();) {
    const std::size_t end = file.find("\r\n", start);
    records.push_back(file.substr(start, end - start));
    start = end + 2;
  }
  return records;
}

std::string digits(std::size_t count, char first) {
  std::string text(count, '7');
  text[0] = first;
  return text;
}

// Answers of chained products grow far beyond the 2000 characters a line can be typed with; the
// file the program writes is read back line for line, and written again byte for byte.
TEST(TextMemory, ChainedBigNumberAnswersComeBackByteForByte) {
  std::string keys = digits(1999, '9') + "<Enter>";
  for (int step = 0; step < 4; ++step) keys += "*" + digits(1999, '8') + "<C-Enter><Down>";
  keys += "<F10>";
  const ScenarioResult first = runScenario({std::nullopt, keys, {}});
  ASSERT_TRUE(first.saved);
  const std::vector<std::string> records = recordsOf(*first.saved);
  ASSERT_EQ(records.size(), 11u);  // the settings, the number, four commands and four answers
  EXPECT_GT(records[9].size(), 9000u);
  EXPECT_EQ(records[9][0], '=');

  const ScenarioResult second = runScenario({*first.saved, "<F10>", {}});
  ASSERT_TRUE(second.saved);
  EXPECT_TRUE(*second.saved == *first.saved);
}

// A small pool of which a filler outside the program takes all but the bytes a test leaves free
// when start-up begins. (Lines of up to 15 characters live in their own text object and take
// none of the pool.)
struct SmallPool {
  ScopedTextMemory capacity{1 << 20};
  Text filler;
  std::function<void(App&)> leavingFree(std::int64_t bytes) {
    return [this, bytes](App&) { leaveFreeTextMemory(filler, bytes); };
  }
};

const std::string ShortLines =
    workFileOf({settingsWith("B=2 E=2 A=1 D=1 W=3 F=46"), "'first", "x=4>A", "2A", "'last"});

// The settings record without its cursor column.
std::string withoutColumn(std::string settings) {
  const std::size_t at = settings.find(" E=");
  return settings.erase(at, settings.find(' ', at + 1) - at);
}

// Typing a long line takes the memory below 3500 bytes: the sheet goes to TALLY.FM_ as it stood,
// the memory-full screen waits for Escape (the keys typed meanwhile are dropped), and the sheet
// comes back from the backup with the cursor, the modes (Ext on, Ins off), the width and the
// colour scheme it had.
TEST(TextMemory, TypingIntoAFullPoolRecoversFromTheBackup) {
  const ScopedTextMemory pool(1 << 20);
  // The filler is a sheet line beyond the last: the recovery empties it, so that typing goes on.
  const auto prepare = [](App& app) {
    leaveFreeTextMemory(app.sheet.line(Sheet::Slots - 1), 3700);
  };
  const std::string keys = ">B<Enter><C-End><Down>" + std::string(300, 'y') + "<Esc>A<F10>";
  const ScenarioResult result = runScenario({ShortLines, keys, prepare});
  ASSERT_TRUE(result.backup);
  const std::vector<std::string> backup = recordsOf(*result.backup);
  ASSERT_EQ(backup.size(), 6u);
  // The line as far as it was typed when a character found the memory short.
  const std::string typed = backup[5];
  EXPECT_GT(typed.size(), 15u);
  EXPECT_LT(typed.size(), 300u);
  EXPECT_EQ(typed, std::string(typed.size(), 'y'));
  EXPECT_EQ(backup[0], settingsWith("B=4 A=1 D=1 W=3 F=46 E=" + std::to_string(typed.size())));
  ASSERT_TRUE(result.saved);
  const std::vector<std::string> saved = recordsOf(*result.saved);
  EXPECT_EQ(saved,
            (std::vector<std::string>{saved[0], "'first", "x=4>A", "2A>B", "'last", typed + "A"}));
  // F10 hands the column back relative to the first character shown, as every extended key does.
  EXPECT_EQ(withoutColumn(saved[0]), withoutColumn(backup[0]));
  EXPECT_EQ(result.sounds.front(), "beep");
  EXPECT_EQ(result.state.extMode, 1);
  EXPECT_EQ(result.state.overwriteMode, 1);
}

// The show command's text of a formula on a fresh sheet, where every register is empty.
std::string shownOnAFreshSheet(const std::string& formula) {
  TestApp fresh;
  Text text = toText(formula);
  double result = 0;
  eval::evaluateFormula(fresh.app, text, result, fresh.app.registers.regX,
                        fresh.app.registers.regY);
  return std::string(text);
}

// Alt+I with the memory short: the insertion is not carried out, the sheet comes back with the
// cursor and every line as they were, and register A, set before, is empty.
TEST(TextMemory, InsertingIntoAFullPoolRecoversAndLosesNoLine) {
  SmallPool pool;
  const auto prepare = pool.leavingFree(3400);
  const std::string file = workFileOf({settingsWith("B=1 W=3"), "'first", "x=4>A", "A?", "'last"});
  const ScenarioResult result = runScenario({file, "<Enter><A-i><Esc><Enter><F10>", prepare});
  ASSERT_TRUE(result.backup);
  EXPECT_EQ(recordsOf(*result.backup),
            (std::vector<std::string>{settingsWith("B=2 W=3"), "'first", "x=4>A", "A?", "'last"}));
  ASSERT_TRUE(result.saved);
  EXPECT_EQ(recordsOf(*result.saved),
            (std::vector<std::string>{settingsWith("B=3 W=3"), "'first", "x=4>A",
                                      shownOnAFreshSheet("A?"), "'last"}));
}

// The backup cannot be written (a folder has its name): the disk-error message waits for a key,
// the memory-full screen for Escape, and the sheet stays as it is instead of being reloaded from
// a file that does not hold it.
TEST(TextMemory, BackupThatCannotBeWrittenKeepsTheSheet) {
  SmallPool pool;
  const auto prepare = pool.leavingFree(3400);
  ScenarioRun run{ShortLines, "<A-i>k<Esc><F10>", prepare};
  run.prepareFolder = [](const std::string& folder) {
    std::filesystem::create_directory(folder + "/TALLY.FM_");
  };
  const ScenarioResult result = runScenario(run);
  // Nothing took the folder's place: it reads as an empty file.
  ASSERT_TRUE(result.backup);
  EXPECT_EQ(*result.backup, "");
  ASSERT_TRUE(result.saved);
  EXPECT_EQ(recordsOf(*result.saved),
            (std::vector<std::string>{settingsWith("B=2 E=2 A=1 D=1 W=3 F=46"), "'first", "x=4>A",
                                      "2A", "'last"}));
}

// With fewer than 6000 bytes free, the exponential shows the memory-full screen at its start and,
// after Escape, gives up: the answer line stays empty.
TEST(TextMemory, BigNumberFunctionGivesUpWhenTheMemoryCheckFails) {
  SmallPool pool;
  const auto prepare = pool.leavingFree(5000);
  ScenarioRun run{workFileOf({DefaultSettings, "e1.00000000"}), "<C-Enter><Esc><F10>", prepare};
  const ScenarioResult result = runScenario(run);
  ASSERT_TRUE(result.saved);
  EXPECT_EQ(recordsOf(*result.saved)[2], "= ");
  EXPECT_FALSE(result.backup);
}

// More records than the sheet takes, and an insertion on the full sheet: the lines it could not
// take, and the one the insertion pushed off its end, are written back after its last line.
TEST(TextMemory, LinesBeyondAFullSheetAreWrittenBack) {
  std::vector<std::string> records = {DefaultSettings};
  for (int i = 1; i <= 2600; ++i) records.push_back("'L" + std::to_string(i));
  ScenarioRun run{workFileOf(records), "<Down><A-i>'new<F10>", {}};
  const ScenarioResult result = runScenario(run);
  ASSERT_TRUE(result.saved);
  std::vector<std::string> expected = records;
  expected[0] = settingsWith("B=1 E=4");
  expected.insert(expected.begin() + 2, "'new");
  EXPECT_EQ(recordsOf(*result.saved), expected);
}

// A file larger than the pool: loading stops below 3000 free bytes and the rest stays in the file,
// so the save writes every line back.
TEST(TextMemory, FileLargerThanThePoolIsSavedWhole) {
  ScopedTextMemory capacity{1 << 16};
  std::vector<std::string> records = {DefaultSettings};
  for (int i = 0; i < 2000; ++i)
    records.push_back(std::string(40, static_cast<char>('a' + i % 26)));
  ScenarioRun run{workFileOf(records), "<F10>", {}};
  const ScenarioResult result = runScenario(run);
  EXPECT_LT(result.state.lastLine, 1999);  // not all of it was loaded
  ASSERT_TRUE(result.saved);
  EXPECT_TRUE(*result.saved == workFileOf(records));
}

}  // namespace
}  // namespace formulon::testing
