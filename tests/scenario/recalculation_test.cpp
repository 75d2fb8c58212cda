// Alt+A and --recalculate: the sheet evaluated from the top as Enter evaluates each line, through
// whole-program runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario_runner.h"
#include "scratch_dir.h"
#include "settings_text.h"
#include "shell_command.h"

namespace formulon::testing {
namespace {

std::string trimmed(std::string row) {
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

// References, a register, a label found by name and a jump to a label, which is not followed: the
// line after it comes next. Fresh from the file, no line shows a value; the cursor stays on line 7.
const std::string Sheet = workFileOf({
    defaultSettings(6, 2),
    "'prices",
    "10",
    cp437Of("£2*1.19"),
    cp437Of("x=£3+1"),
    "2x :double",
    "$double#",
    "'end",
    "$double:",
    "3*3",
});

const std::vector<std::string> Evaluated = {
    "  'prices",
    "  10                                                          =  10.0000000000",
    "  £2*1.19                                                     =  11.9000000000",
    "  x=£3+1                                                      =  12.9000000000",
    "  2x :double                                                  =  25.8000000000",
    "  $double#                                                    =  5.00000000000",
    "  'end",
    "  $double:                                                    =",
    "  3*3                                                         =  9.00000000000",
};

void expectEvaluated(const std::vector<std::string>& rows) {
  for (std::size_t i = 0; i < Evaluated.size(); ++i) {
    EXPECT_EQ(trimmed(rows[i + 1]), Evaluated[i]) << "row " << i + 2;
  }
  EXPECT_EQ(trimmed(rows[20]).substr(61), " x  12.9000000000");
}

TEST(Recalculation, EvaluatesEveryLineFromTheTopAsEnterDoes) {
  const ScenarioResult result = runScenario({Sheet, "<A-a>", {}});
  expectEvaluated(result.rows);
  EXPECT_EQ(trimmed(result.rows[24]), " Recalculated: 7 lines evaluated");
  EXPECT_EQ(result.state.currentLine, 6);
  EXPECT_EQ(result.state.cursorColumn, 2);
  EXPECT_TRUE(result.sounds.empty());
}

// F1 stops the loop on line 2 as it stops a loop on Enter, and the recalculation with it: line 3
// is not evaluated, and the cursor is back on line 1.
TEST(Recalculation, F1StopsALoopAndTheRecalculation) {
  const std::string sheet =
      workFileOf({DefaultSettings, "'count", cp437Of("(z+1)>z0+£2"), "2+3", "z"});
  const ScenarioResult result = runScenario({sheet, "<A-a><now><F1><Esc>", {}});
  EXPECT_NE(trimmed(result.rows[2]).find("= "), std::string::npos);
  EXPECT_EQ(trimmed(result.rows[3]),
            "  2+3                                                         =");
  EXPECT_EQ(trimmed(result.rows[24]), " Recalculation stopped by F1 at line 2, 1 line evaluated");
  EXPECT_EQ(result.state.currentLine, 0);
}

// --recalculate does the same at start-up, before the first key.
TEST(Recalculation, AtStartUpWithTheOption) {
  const ScratchDir folder;
  folder.write("WORK.FML", Sheet);
  folder.write("keys.txt", "");
  const CommandResult run = runShellCommand(
      folder.root(), "formulon --recalculate --keys keys.txt --screen screen.txt WORK.FML");
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> rows;
  std::istringstream screen(folder.read("screen.txt"));
  for (std::string row; std::getline(screen, row);) rows.push_back(row);
  ASSERT_EQ(rows.size(), 25u);
  expectEvaluated(rows);
}

}  // namespace
}  // namespace formulon::testing
