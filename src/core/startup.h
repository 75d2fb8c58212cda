#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/main_loop.h"
#include "platform/files.h"
#include "state/app.h"

namespace formulon {

// Runs the program: start-up in its order, then the main loop until F10 or Ctrl+C. The working
// file is argumentText (leading blanks removed) when that is longer than 3 characters, else
// "TALLY.FML"; it is looked for in the current directory, then in the program's directory. A
// memory-full recovery re-enters at the loading step.
ExitOutcome startUp(App& app, std::string_view argumentText);

// The first steps of start-up without the screen: the state, the hooks and the registers set up
// as for a run, then the sheet and the settings loaded from file (an empty sheet without one).
void setUpSheet(App& app, std::optional<platform::ByteFile> file);

// The working-file path chosen from the argument text: the file as named when it can be opened
// for reading there, else the program directory's one when that can, else the name as it stands
// (so a new working file is created where the user is).
std::string chooseWorkFilePath(std::string_view argumentText, const std::string& programDirectory);

}  // namespace formulon
