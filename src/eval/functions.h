#pragma once

#include "state/app.h"

namespace formulon::eval {

// e^x with x limited to -231..231 (a beep when it is), computed in extended precision and
// rounded once.
double clampedExp(App& app, double x);

// The "^" step: base^exponent through clampedExp(ln|base| x exponent), both in extended
// precision. A negative base gives a negative result unless the exponent is an even integer (a
// beep when it is not an integer at all); a base of magnitude at most 1e-99 gives 0.
double power(App& app, double base, double exponent);

// The factorial routine of the formulas and of the big-number factorial: exact product for a
// whole-number literal below 121, else through lnGamma; a result too large comes back as its
// mantissa with the power of ten in register f. base is not used.
void factorial(App& app, double& value, double fractionFlag, int base, double& result,
               double& exponent);

}  // namespace formulon::eval
