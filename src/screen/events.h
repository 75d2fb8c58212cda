#pragma once

#include "state/app.h"

namespace formulon::screen {

// Returns when a key is waiting (it is not taken), serving the events; then shows page 0.
void waitForKey(App& app);
// A polling point of a key wait: when the waiting key is F1 or F2 and its event is enabled, takes
// it and runs its handler. Returns true when it served one.
bool serveEvents(App& app);
// A polling point of a calculation: as serveEvents, but F1 with any modifier is F1 too, since it
// stops the calculation (Esc typed just before F1 reaches the program as Alt+F1).
bool serveCalculationEvents(App& app);

}  // namespace formulon::screen
