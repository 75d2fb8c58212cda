#pragma once

#include "state/app.h"

namespace formulon {

// Ctrl+Enter on an operator line: inserts the answer line below the command line and writes
// the big-number answer into it.
void bigNumberCommand(App& app, char op);

}  // namespace formulon
