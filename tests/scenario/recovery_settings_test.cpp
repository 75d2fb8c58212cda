// The settings a memory-full recovery carries through its backup, when F1 was pressed on the
// memory-full screen.
#include <gtest/gtest.h>

#include <string>

#include "scenario_runner.h"
#include "settings_text.h"
#include "text_memory.h"

namespace formulon::testing {
namespace {

std::string firstRecord(const std::string& file) {
  return file.substr(0, file.find("\r\n"));
}

// F1 on the memory-full screen shows the help page and marks the work interrupted; the reload
// after Escape still takes the width, the modes and the colours from the backup's settings
// record (the record is a formula, which an interruption would have skipped).
TEST(RecoverySettings, ComeBackAfterF1OnTheMemoryFullScreen) {
  const ScopedTextMemory pool(1 << 20);
  const auto prepare = [](App& app) {
    leaveFreeTextMemory(app.sheet.line(Sheet::Slots - 1), 3700);
  };
  const std::string file = workFileOf({settingsWith("F=46 W=3"), "'first"});
  const std::string keys = "<Down>'" + std::string(300, 'y') + "<F1><Esc><Esc><F10>";
  const ScenarioResult result = runScenario({file, keys, prepare});
  ASSERT_TRUE(result.backup);
  ASSERT_TRUE(result.saved);
  EXPECT_EQ(result.state.sheetWidth, 46);
  EXPECT_EQ(result.state.palette, (std::array<std::int16_t, 17>{0, 57, 2, 59, 4, 5, 6, 63, -1, 0,
                                                                -1, 59, -1, 1, 62, 55, 3}));
  const std::string backupSettings = firstRecord(*result.backup);
  const std::string savedSettings = firstRecord(*result.saved);
  EXPECT_EQ(savedSettings.substr(savedSettings.find(" F=")),
            backupSettings.substr(backupSettings.find(" F=")));
}

}  // namespace
}  // namespace formulon::testing
