#pragma once

#include "core/program_state.h"

namespace formulon {

// One pass clamps the cursor and the view, draws the status line and the sheet, runs the line
// editor and carries out the command it hands back. Returns once the exit command has saved.
void mainLoop(App& app);

}  // namespace formulon
