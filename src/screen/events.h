#pragma once

#include "state/app.h"

namespace formulon::screen {

// Returns when a key is waiting (it is not taken), serving the events; then shows page 0.
void waitForKey(App& app);
// A polling point: when the waiting key is F1 or F2 and its event is enabled, takes it and runs
// its handler. Returns true when it served one.
bool serveEvents(App& app);

}  // namespace formulon::screen
