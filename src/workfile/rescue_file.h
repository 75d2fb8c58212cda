#pragma once

#include <string>

#include "state/app.h"

namespace formulon::workfile {

// The user's data folder for sheets that could not be saved: $XDG_DATA_HOME/formulon, by default
// ~/.local/share/formulon. "" when neither is known.
std::string rescueDirectory();
// Where a rescue of the sheet would go now: a name in the rescue directory for the working file
// and the time that no file has yet. "" when there is no rescue directory.
std::string nextRescuePath(const App& app);
// Writes the working file as a new file of mode 0600 at nextRescuePath(), in the rescue
// directory (created 0700 when absent; used only when it is the user's own and nobody else may
// write to it). Returns its path, or "" when that failed too.
std::string writeRescueFile(const App& app);

}  // namespace formulon::workfile
