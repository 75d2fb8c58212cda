#pragma once

#include "core/program_state.h"

namespace formulon {

// Ctrl+Enter on an operator line: inserts the answer line below the command line and writes
// the big-number answer into it.
void bigNumberCommand(App& app, char op);
// Connects the big-number hooks to the evaluator, the screen and the events.
void wireBigNumberHooks(App& app);

}  // namespace formulon
