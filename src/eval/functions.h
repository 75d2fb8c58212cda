#pragma once

#include "state/app.h"

namespace formulon::eval {

// e^x with x limited to -231..231 (a beep when it is).
double clampedExp(App& app, double x);

// The factorial routine of the formulas and of the big-number factorial: exact product for a
// whole-number literal below 121, else through lnGamma; a result too large comes back as its
// mantissa with the power of ten in register f. base is not used.
void factorial(App& app, double& value, double fractionFlag, int base, double& result,
               double& exponent);

}  // namespace formulon::eval
