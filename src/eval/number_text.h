#pragma once

#include "platform/text.h"

namespace formulon::eval {

// The decimal text of a 64-bit float as the program writes numbers into lines and notices:
// a blank or "-", then 16 significant digits, positional in [0.1, 1e16), else one digit, a
// point, the rest and "E", the sign and three exponent digits (2 -> " 2", 0.05 -> " 5E-002").
Text numberText(double x);

}  // namespace formulon::eval
