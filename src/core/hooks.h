#pragma once

#include "state/app.h"

namespace formulon {

// Connects the hooks of the lower layers (the big-number functions' and the evaluator's) to the
// evaluator, the screen and the events of this App, as the full-screen program uses them. The
// calculator from the shell starts from these and replaces the polls and the memory checks with
// its own, which watch a time limit and show nothing (ShellSheet).
void wireHooks(App& app);

}  // namespace formulon
