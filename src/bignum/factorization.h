#pragma once

#include <cstdint>
#include <vector>

#include "bignum/big_integer.h"

namespace formulon::bignum {

struct PrimePower {
  BigInteger prime;
  std::uint64_t exponent = 0;
};

// The prime factors of a positive integer, smallest first, each prime once; empty for 1.
using Factorization = std::vector<PrimePower>;

BigInteger product(const Factorization& factors);

// Whether the primes are in increasing order and each passes GMP's probable-prime test with
// enough rounds that no composite number is known to pass it: the check on factors that come
// from outside the program.
bool ascendingPrimes(const Factorization& factors);

// The smallest divisor d of the number factors describes with low <= d < high, low > 1.
struct DivisorInRange {
  enum class Outcome { Found, None, TooManyDivisors } outcome;
  BigInteger divisor;
};
DivisorInRange smallestDivisorIn(const Factorization& factors, const BigInteger& low,
                                 const BigInteger& high);

}  // namespace formulon::bignum
