// Whole-program runs whose set-up no scenario file can give: a sheet at its capacity, and text
// memory running out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cp437_text.h"
#include "scenario_runner.h"
#include "settings_text.h"
#include "text_memory.h"
#include "workfile/working_file.h"

namespace formulon::testing {
namespace {

std::vector<std::string> numberedLines(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("'L" + std::to_string(i));
  return lines;
}

// A file of more lines than the sheet holds: lines 0..2001 are loaded; the cursor stops at line
// index 2000, where the status line shows "End" with its tone.
TEST(Program, SheetAtItsCapacity) {
  std::vector<std::string> records = numberedLines(2100);
  records.insert(records.begin(), "dropped");
  ScenarioRun run{workFileOf(records), "<C-end><Down><Down><F10>", {}};
  const ScenarioResult result = runScenario(run);
  EXPECT_EQ(result.rows[24].substr(0, 32), " Line End               Ins on  ");
  EXPECT_EQ(result.rows[16].substr(0, 8), "  'L2001");  // index 2000, the current line
  EXPECT_EQ(result.rows[17].substr(0, 8), "  'L2002");  // index 2001, loaded but out of reach
  EXPECT_EQ(result.state.currentLine, 2000);
  EXPECT_EQ(result.state.topLine, 1985);
  ASSERT_FALSE(result.sounds.empty());
  for (const std::string& sound : result.sounds) EXPECT_EQ(sound, "tone 3000 0.2");
  // The sheet takes 2002 lines; the 98 it cannot take are written back after them.
  ASSERT_TRUE(result.saved);
  std::vector<std::string> kept = numberedLines(2100);
  ProgramState settings;
  settings.currentLine = 2000;
  settings.topLine = 1985;
  kept.insert(kept.begin(), std::string(workfile::settingsRecord(settings)));
  EXPECT_TRUE(*result.saved == workFileOf(kept)) << result.saved->substr(0, 120);
}

// Alt+Z and Alt+C on the last line of a full sheet open the line below beyond the sheet, where a
// save keeps it in order, with the cursor's place there for a paste; the status line says so
// until the next key typed.
TEST(Program, LineOpenedBelowTheEndOfAFullSheetGoesBeyondIt) {
  struct Case {
    const char* name;
    int lines;  // in the file; the cursor on the last one it reaches
    const char* keys;
    std::vector<std::string> lastLines;  // of the saved file, from index 1999 on
    bool notice;
  };
  const Case cases[] = {
      {"split", 2001, "<Home><Right><Right><A-z><F10>", {"'L2000", "'L", "2001"}, true},
      {"copy", 2001, "<A-c><F10>", {"'L2000", "'L2001", "'L2001"}, true},
      {"paste_after_the_split",
       2001,
       "<A-z><paste>x\ny</paste><F10>",
       {"'L2000", "", "x", "y'L2001"},
       true},
      {"a_key_ends_the_notice", 2001, "<A-z>x<F10>", {"'L2000", "x", "'L2001"}, false},
      {"loaded_line_out_of_reach_follows",
       2002,
       "<A-z><F10>",
       {"'L2000", "", "'L2001", "'L2002"},
       true},
  };
  for (const Case& test : cases) {
    std::vector<std::string> records = numberedLines(test.lines);
    records.insert(records.begin(), defaultSettings(2000, 0));
    const ScenarioResult result = runScenario({workFileOf(records), test.keys, {}});
    ASSERT_TRUE(result.saved) << test.name;
    std::vector<std::string> expected = numberedLines(1999);
    expected.insert(expected.end(), test.lastLines.begin(), test.lastLines.end());
    EXPECT_TRUE(sheetLinesOf(*result.saved) == expected) << test.name;
    EXPECT_EQ(result.rows[24].substr(0, 46).find("Line moved past End") != std::string::npos,
              test.notice)
        << test.name << ": " << result.rows[24];
    EXPECT_EQ(result.state.currentLine, 2000) << test.name;
  }
}

// A file as the original program wrote it (CP437, CR LF, a settings record): the next start
// shows the same sheet, cursor and settings, and F10 writes the same bytes back.
TEST(Program, WorkingFileComesBackByteForByte) {
  const std::string settings =
      "ZQA=1 B=2 C=0 D=1 E=3 F=46 G=0 H=57 I=2 J=59 K=4 L=5 M=6 N=63 O=-1 P=0 Q=-1 R=59 S=-1 "
      "T=4 U=62 V=55 W=2";
  const std::string file = workFileOf({settings, "2x^3+1", cp437("' £2 and Σ"), "12.5", ""});
  const ScenarioResult result = runScenario({file, "<F10>", {}});
  EXPECT_EQ(result.rows[24].substr(0, 41), " Line 3  Col 4          Ins off   Ext on ");
  EXPECT_EQ(result.rows[3].substr(0, 6), "  12.5");
  ASSERT_TRUE(result.saved);
  EXPECT_EQ(*result.saved, file);
}

// A working file saved by a Linux editor (bare LF ends) loads line by line; the next save
// writes CR LF.
TEST(Program, FileWithBareLineFeedsLoadsLineByLine) {
  const std::string file = defaultSettings(1, 2) + "\n1+1\n'note\n";
  const ScenarioResult result = runScenario({file, "<F10>", {}});
  EXPECT_EQ(result.rows[1].substr(0, 5), "  1+1");
  EXPECT_EQ(result.rows[2].substr(0, 7), "  'note");
  EXPECT_EQ(result.rows[24].substr(0, 14), " Line 2  Col 3");
  ASSERT_TRUE(result.saved);
  EXPECT_EQ(*result.saved, workFileOf({defaultSettings(1, 2), "1+1", "'note"}));
}

// Text memory runs out at Alt+I: the sheet goes to TALLY.FM_, the memory-full screen waits for
// Escape, and the sheet comes back from the backup with the cursor where it was; the command
// that ran out is not carried out. The next F10 writes TALLY.FML.
TEST(Program, MemoryFullRecoveryReloadsFromTheBackup) {
  ScenarioRun run;
  run.workFile = workFileOf({defaultSettings(1, 4), "'one", "'two"});
  run.keys = "<A-i><Esc>'three<F10>";
  run.prepare = [](App& app) {
    // Out of reach of the user, and emptied by the recovery with every line: below 3500 bytes
    // free whatever start-up takes, so the insertion runs out.
    formulon::testing::leaveFreeTextMemory(app.sheet.line(Sheet::Slots - 1), 3499);
    app.registers.regX = 5;
  };
  const ScenarioResult result = runScenario(run);
  ASSERT_FALSE(result.sounds.empty());
  EXPECT_EQ(result.sounds.front(), "beep");
  ASSERT_TRUE(result.backup);
  EXPECT_EQ(*result.backup, workFileOf({defaultSettings(1, 4), "'one", "'two"}));
  ASSERT_TRUE(result.saved);
  EXPECT_EQ(*result.saved, workFileOf({defaultSettings(1, 10), "'one", "'two'three"}));
}

// Absurd settings: the program starts, takes every kind of key and saves, drawing nothing
// outside the page.
TEST(Program, AbsurdSettingsStillRun) {
  const std::vector<std::string> changes = {
      "F=0",      "F=30000", "F=-32768", "B=99999", "B=32767", "C=32767", "C=-32768", "E=32767",
      "E=-32768", "H=200",   "T=-1",     "T=64",    "W=100",   "W=-7",    "W=32767",
  };
  for (const std::string& change : changes) {
    const std::string settings = settingsWith(change);
    const std::string keys =
        "x+1<Enter><Down><Up><PgDn><PgUp><C-pgdn><C-end><C-home><Left><BS><A-z><A-c><A-i><A-d>"
        "<F3><Down><F3><F9><A-n><F9><F2><F1><Esc><Tab><Esc><F10>";
    const ScenarioResult result = runScenario({workFileOf({settings, "1", "2"}), keys, {}});
    EXPECT_FALSE(result.scriptRanOut) << change;
    EXPECT_TRUE(result.saved.has_value()) << change;
    EXPECT_EQ(result.rows.size(), 25u) << change;
  }
}

}  // namespace
}  // namespace formulon::testing
