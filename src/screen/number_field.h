#pragma once

#include "core/program_state.h"
#include "platform/text.h"

namespace formulon::screen {

// The 15-character field of x under the digit template that palette[13] and textColor select
// (longer only in the overflow case, which starts with "%").
Text numberField(double x, int paletteEntry13, int textColor);
// Writes numberField(x) at the print position in the colour in force.
void writeNumberField(App& app, double x);

}  // namespace formulon::screen
