#pragma once

#include "core/program_state.h"

namespace formulon {

// Connects the big-number hooks to the evaluator, the screen and the events of this App.
void wireBigNumberHooks(App& app);

}  // namespace formulon
