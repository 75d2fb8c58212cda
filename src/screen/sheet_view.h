#pragma once

#include "state/app.h"

namespace formulon::screen {

// Paints the visible formula lines with their results and, in the extended view, the register
// list; then sets bottomLine, editRow and redrawMark.
void drawSheet(App& app);

}  // namespace formulon::screen
