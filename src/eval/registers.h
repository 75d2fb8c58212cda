#pragma once

#include "platform/text.h"
#include "state/app.h"

namespace formulon::eval {

// The storage of a register character during an evaluation whose registers x and y are the
// cells x and y; nullptr for a character that names no register.
double* registerSlot(App& app, double& x, double& y, int c);

// The text the show command writes after "'= " for notation h, o, b (base 16, 8, 2), g
// (sexagesimal) or d (decimal): a blank or "-" for the sign, then the digits.
Text showText(double v, int notation);

}  // namespace formulon::eval
