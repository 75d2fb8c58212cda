#pragma once

#include <cstdint>

#include "platform/text.h"
#include "state/app.h"

namespace formulon::screen {

// The 15-character field of x under the digit template that palette[13] and textColor select
// (longer only in the overflow case, which starts with "%").
Text numberField(double x, int paletteEntry13, int textColor);
// Writes numberField(x) at the print position in the colour in force.
void writeNumberField(App& app, double x);
// A whole number as the status line and the help page print it: a blank for the sign (or "-"),
// the digits and a trailing blank (12 -> " 12 ").
Text printedNumber(std::int64_t n);

}  // namespace formulon::screen
