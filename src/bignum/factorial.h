#pragma once

#include "bignum/big_context.h"
#include "platform/text.h"

namespace formulon::bignum {

// n! exactly as a digit string, "1" for n <= 1, "" when interrupted; keeps the last result so
// that neighbouring factorials cost one multiplication or division each.
Text factorialText(BigContext& context, int n);
// The factorial of the number written in text, as a result line shows it.
Text bigFactorial(BigContext& context, const Text& text);
// ln Gamma(z) as a 64-bit float, computed with 20-decimal big numbers.
double lnGamma(BigContext& context, double z);

}  // namespace formulon::bignum
