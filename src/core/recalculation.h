#pragma once

#include "state/app.h"

namespace formulon {

// Alt+A, and --recalculate at start-up: every line of the sheet evaluated from the top as Enter
// evaluates it, comment lines skipped, the registers as the evaluations leave them. A jump to a
// label is not followed (the next line comes next, so each line is evaluated once); the loops
// of a line run as they do on Enter, and F1 stops them and the recalculation with them. The
// status line shows how far it has got; then the cursor is back where it was.
void recalculateSheet(App& app);

}  // namespace formulon
