#pragma once

#include "state/app.h"

namespace formulon::screen {

// F2: the next of the six colour schemes, applied and drawn.
void nextColourScheme(App& app);
// F1: shows the help page and sets interrupted; returns when a key is waiting.
void showHelpPage(App& app);
// Programs the display palette from palette[0..15] (entries of 0 or more).
void applyPalette(App& app);

}  // namespace formulon::screen
