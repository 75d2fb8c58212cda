#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "state/app.h"

namespace formulon::testing {

// A run of the whole program on the headless platform, as `formulon --keys` runs it: the working
// file (when given) in a scratch directory, the key script, and what came out.
struct ScenarioRun {
  std::optional<std::string> workFile;  // the bytes of the working file before the run
  std::string keys;                     // key-script notation
  std::function<void(App&)> prepare;    // runs before start-up, for states no file can give
  // Runs before start-up in the scratch directory (the folder of TALLY.FML).
  std::function<void(const std::string& folder)> prepareFolder = nullptr;
};

struct ScenarioResult {
  std::vector<std::string> rows;         // page 0, 25 rows of UTF-8 glyphs
  std::vector<std::string> attributes;   // page 0, 25 rows of hex attributes
  std::vector<std::string> screenState;  // the page shown and the cursor, as --screen-state
  std::vector<std::string> shownRows;    // the page shown, 25 rows of UTF-8 glyphs
  std::vector<std::string> sounds;
  std::vector<std::string> clipboard;  // every text put on the clipboard, in UTF-8
  std::optional<std::string> saved;    // the working file after the run, if there is one
  std::optional<std::string> backup;   // the memory-full backup (TALLY.FM_), if there is one
  bool scriptRanOut = false;           // ended by the end of the script, without a save
  ExitOutcome outcome;
  ProgramState state;
};

ScenarioResult runScenario(const ScenarioRun& run);

// A UTF-8 text as the code page 437 bytes of its glyphs (for sheet texts written in test files).
std::string cp437Of(const std::string& utf8);
// Records joined as a working file: each followed by CR LF.
std::string workFileOf(const std::vector<std::string>& records);
// The records of a working file after its settings record (each ended by CR LF).
std::vector<std::string> sheetLinesOf(const std::string& workFile);

// The settings record of the default settings with currentLine and cursorColumn as given.
std::string defaultSettings(int currentLine = 0, int cursorColumn = 0);

}  // namespace formulon::testing
