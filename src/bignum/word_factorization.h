#pragma once

#include <cstdint>

#include "bignum/factorization.h"

namespace formulon::bignum {

// Whether n is prime: Miller-Rabin with the first twelve primes as bases, which no composite
// number below 3.3 * 10^24 passes, so the answer is certain for every 64-bit n.
bool isPrimeWord(std::uint64_t n);

// The factorisation of 1 <= n < 2^64: trial division by the primes below 64, then Pollard-Brent
// rho in Montgomery arithmetic splits what is left until every part passes isPrimeWord. Well
// under a millisecond for two primes of 32 bits, and no memory beyond the result.
Factorization factorWord(std::uint64_t n);

}  // namespace formulon::bignum
