#pragma once

#include "bignum/big_context.h"
#include "platform/text.h"

namespace formulon::bignum {

// n! exactly as a digit string, "1" for n <= 1, "" when interrupted; keeps the last result so
// that asking again, or for a neighbour, costs nothing or one multiplication or division.
Text factorialText(BigContext& context, int n);
// The factorial of the number written in text, as a result line shows it: exact for an integer
// below 999, otherwise the true value cut to a length that grows with the number's logarithm.
Text bigFactorial(BigContext& context, const Text& text);
// ln Gamma(z) as a 64-bit float, correctly rounded; 0 when memory is short.
double lnGamma(BigContext& context, double z);

}  // namespace formulon::bignum
