#pragma once

#include <string>

#include "state/app.h"

namespace formulon::workfile {

// The user's data folder for sheets that could not be saved: $XDG_DATA_HOME/formulon, by default
// ~/.local/share/formulon. "" when neither is known.
std::string rescueDirectory();
// Writes the working file as a new file in the rescue directory (created when absent), named for
// the working file and the time. Returns its path, or "" when that failed too.
std::string writeRescueFile(const App& app);

}  // namespace formulon::workfile
