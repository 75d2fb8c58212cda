#pragma once

#include <cstdint>
#include <vector>

#include "bignum/flint_integer.h"

namespace formulon::bignum {

struct PrimePower {
  FlintInteger prime;
  std::uint64_t exponent = 0;
};

// The prime factors of a positive integer, smallest first, each proven prime; empty for 1.
using Factorization = std::vector<PrimePower>;

// The complete factorisation of n >= 1. Up to about 90 digits FLINT's own strategy (trial
// division, Pollard-Brent, the elliptic-curve method, the quadratic sieve) always finishes: well
// under a millisecond below 2^64, a fraction of a second to 40 digits, seconds to 60. Beyond that
// the elliptic-curve method alone looks for factors and may never finish. Memory stays bounded.
// The quadratic sieve keeps its relations in a file in the current folder while it runs.
Factorization factorize(const FlintInteger& n);

// Whether factorize(n) finishes at once, with no file written: n fits a machine word.
bool quickToFactor(const FlintInteger& n);

FlintInteger product(const Factorization& factors);

// The smallest divisor d of the number factors describes with low <= d < high, low > 1.
struct DivisorInRange {
  enum class Outcome { Found, None, TooManyDivisors } outcome;
  FlintInteger divisor;
};
DivisorInRange smallestDivisorIn(const Factorization& factors, const FlintInteger& low,
                                 const FlintInteger& high);

}  // namespace formulon::bignum
