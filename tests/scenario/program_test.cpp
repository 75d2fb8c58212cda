// Whole-program runs whose set-up no scenario file can give: a sheet at its capacity, and text
// memory running out.
#include <gtest/gtest.h>

#include "scenario_runner.h"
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
  ASSERT_TRUE(result.saved);
  std::vector<std::string> kept = numberedLines(2002);
  ProgramState settings;
  settings.currentLine = 2000;
  settings.topLine = 1985;
  kept.insert(kept.begin(), workfile::settingsRecord(settings));
  EXPECT_TRUE(*result.saved == workFileOf(kept)) << result.saved->substr(0, 120);
}

}  // namespace
}  // namespace formulon::testing
