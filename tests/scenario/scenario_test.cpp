// The golden scenarios of tests/scenario/cases: each .scn file holds a key script and what the
// run must give. Sections:
//   [file]    the working file before the run, one record per line (UTF-8 glyphs, saved as CP437)
//   [keys]    the key script
//   [rows]    rows of the work page as "NN|text", compared with trailing blanks removed
//   [state]   the page shown and the cursor at the end, as --screen-state writes them
//   [shown]   rows of the page shown at the end, as in [rows]
//   [sounds]  every sound cue of the run, in order (an empty section: none)
//   [saved]   the working file after the run, one record per line
// In [file] and [saved] a line "@settings" stands for the default settings record, and
// "@settings B=2 E=5" for it with those values changed. Lines starting with "#" are comments.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "scenario_runner.h"
#include "settings_text.h"

namespace formulon::testing {
namespace {

struct Scenario {
  std::string name;
  std::map<std::string, std::vector<std::string>> sections;
};

void PrintTo(const Scenario& scenario, std::ostream* out) {
  *out << scenario.name;
}

Scenario readScenario(const std::filesystem::path& path) {
  Scenario scenario{path.stem().string(), {}};
  std::ifstream in(path);
  std::vector<std::string>* section = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("#")) continue;
    if (line.starts_with("[") && line.ends_with("]")) {
      section = &scenario.sections[line.substr(1, line.size() - 2)];
    } else if (section != nullptr) {
      section->push_back(line);
    }
  }
  return scenario;
}

std::vector<Scenario> allScenarios() {
  std::vector<Scenario> scenarios;
  const std::filesystem::path folder =
      std::filesystem::path(FORMULON_SOURCE_DIR) / "tests/scenario/cases";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".scn") scenarios.push_back(readScenario(entry.path()));
  }
  std::sort(scenarios.begin(), scenarios.end(),
            [](const Scenario& a, const Scenario& b) { return a.name < b.name; });
  return scenarios;
}

// "@settings B=2 E=5": the default record with those values.
const std::string SettingsMark = "@settings";

std::string recordsOf(const std::vector<std::string>& lines) {
  std::vector<std::string> records;
  for (const std::string& line : lines) {
    records.push_back(line.starts_with(SettingsMark)
                          ? settingsWith(line.substr(SettingsMark.size()))
                          : cp437Of(line));
  }
  return workFileOf(records);
}

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

class ScenarioTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(ScenarioTest, RunsAsWritten) {
  const auto& sections = GetParam().sections;
  const auto section = [&](const char* name) -> const std::vector<std::string>* {
    const auto found = sections.find(name);
    return found == sections.end() ? nullptr : &found->second;
  };
  ScenarioRun run;
  if (const auto* file = section("file")) run.workFile = recordsOf(*file);
  if (const auto* keys = section("keys")) {
    for (const std::string& line : *keys) run.keys += line + "\n";
  }
  const ScenarioResult result = runScenario(run);
  ASSERT_EQ(result.rows.size(), 25u);
  ASSERT_EQ(result.shownRows.size(), 25u);
  const auto compareRows = [](const std::vector<std::string>& lines,
                              const std::vector<std::string>& shown) {
    for (const std::string& line : lines) {
      const int row = std::stoi(line.substr(0, 2));
      ASSERT_TRUE(row >= 1 && row <= 25 && line.size() >= 3 && line[2] == '|') << line;
      EXPECT_EQ(trimmed(shown[static_cast<std::size_t>(row - 1)]), trimmed(line.substr(3)))
          << "row " << row;
    }
  };
  if (const auto* rows = section("rows")) compareRows(*rows, result.rows);
  if (const auto* shown = section("shown")) compareRows(*shown, result.shownRows);
  if (const auto* state = section("state")) {
    EXPECT_EQ(result.screenState, *state);
  }
  if (const auto* sounds = section("sounds")) {
    EXPECT_EQ(result.sounds, *sounds);
  }
  if (const auto* saved = section("saved")) {
    ASSERT_TRUE(result.saved.has_value());
    EXPECT_EQ(*result.saved, recordsOf(*saved));
  }
}

INSTANTIATE_TEST_SUITE_P(Golden, ScenarioTest, ::testing::ValuesIn(allScenarios()),
                         [](const auto& testInfo) { return testInfo.param.name; });

}  // namespace
}  // namespace formulon::testing
