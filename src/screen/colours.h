#pragma once

#include "core/program_state.h"

namespace formulon::screen {

// F2: the next of the six colour schemes, applied and drawn.
void nextColourScheme(App& app);
// F1: shows the help page and sets interrupted; returns when a key is waiting.
void showHelpPage(App& app);
// Returns when a key is waiting (it is not taken), serving the events; then shows page 0.
void waitForKey(App& app);
// A polling point: when the waiting key is F1 or F2 and its event is enabled, takes it and runs
// its handler. Returns true when it served one.
bool serveEvents(App& app);
// Programs the display palette from palette[0..15] (entries of 0 or more).
void applyPalette(App& app);

}  // namespace formulon::screen
