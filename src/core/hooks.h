#pragma once

#include "state/app.h"

namespace formulon {

// Connects the hooks of the lower layers (the big-number functions' and the evaluator's) to the
// evaluator, the screen and the events of this App. The one place where they are wired.
void wireHooks(App& app);

}  // namespace formulon
