#include "bignum/word_factorization.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace formulon::bignum {
namespace {

// The reference: division by every number from 2 up to the square root, primes with repeats.
std::vector<std::uint64_t> trialFactors(std::uint64_t n) {
  std::vector<std::uint64_t> primes;
  for (std::uint64_t d = 2; d <= n / d; d += d == 2 ? 1 : 2) {
    for (; n % d == 0; n /= d) primes.push_back(d);
  }
  if (n > 1) primes.push_back(n);
  return primes;
}

bool trialPrime(std::uint64_t n) {
  return n > 1 && trialFactors(n).size() == 1;
}

// The primes of a factorisation, with repeats.
std::vector<std::uint64_t> expanded(const Factorization& factors) {
  std::vector<std::uint64_t> primes;
  for (const PrimePower& factor : factors) {
    primes.insert(primes.end(), factor.exponent, factor.prime.low64());
  }
  return primes;
}

// factorWord(n) gives these primes, each once with its exponent, smallest first.
void expectFactors(std::uint64_t n, std::vector<std::uint64_t> primes) {
  const Factorization factors = factorWord(n);
  std::sort(primes.begin(), primes.end());
  EXPECT_EQ(expanded(factors), primes) << n;
  EXPECT_TRUE(ascendingPrimes(factors)) << n;
}

struct WordCase {
  const char* name;
  std::uint64_t n;
  std::vector<std::uint64_t> primes;
};

TEST(FactorWord, NamedNumbers) {
  const std::vector<WordCase> cases = {
      {"One", 1, {}},
      {"Two", 2, {2}},
      {"AllOnes", 18446744073709551615ULL, {3, 5, 17, 257, 641, 65537, 6700417}},
      {"LargestPrime", 18446744073709551557ULL, {18446744073709551557ULL}},
      {"PowerOfTwo", 9223372036854775808ULL, std::vector<std::uint64_t>(63, 2)},
      {"PowerOfThree", 12157665459056928801ULL, std::vector<std::uint64_t>(40, 3)},
      {"SquareOfTheLargest32BitPrime", 18446744030759878681ULL, {4294967291, 4294967291}},
      {"CubeOfAPrime", 9223253290108583207ULL, {2097143, 2097143, 2097143}},
      {"TwoPrimesOf32Bits", 18446743979220271189ULL, {4294967279, 4294967291}},
      {"MersennePrimeTimesSeven", 16140901064495857657ULL, {7, 2305843009213693951ULL}},
      {"Carmichael561", 561, {3, 11, 17}},
      {"CarmichaelOfSevenPrimes", 5394826801, {7, 13, 17, 23, 31, 67, 73}},
      {"CarmichaelOfNinePrimes", 9746347772161, {7, 11, 13, 17, 19, 31, 37, 41, 641}},
      {"CarmichaelOfThreeLargePrimes", 15664814767165689721ULL, {1376971, 2753941, 4130911}},
      {"StrongPseudoprimeTo2Through23", 3825123056546413051ULL, {149491, 747451, 34233211}},
      {"StrongPseudoprimeTo2Through17", 341550071728321, {10670053, 32010157}},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.name);
    expectFactors(c.n, c.primes);
    EXPECT_EQ(isPrimeWord(c.n), c.primes.size() == 1);
  }
}

// Every number below 2^17, and random ones of up to 36 bits, against the trial division.
TEST(FactorWord, AgreesWithTrialDivision) {
  for (std::uint64_t n = 1; n < (1 << 17); ++n) {
    ASSERT_EQ(expanded(factorWord(n)), trialFactors(n)) << n;
    ASSERT_EQ(isPrimeWord(n), trialPrime(n)) << n;
  }
  std::mt19937_64 random(64);
  for (int trial = 0; trial < 600; ++trial) {
    const std::uint64_t n = 1 + random() % (1ULL << (17 + trial % 20));
    expectFactors(n, trialFactors(n));
    ASSERT_EQ(isPrimeWord(n), trialPrime(n)) << n;
  }
}

// A random prime of the given number of bits (2..32), found and checked by trial division.
std::uint64_t randomPrime(std::mt19937_64& random, int bits) {
  const std::uint64_t low = 1ULL << (bits - 1);
  for (;;) {
    const std::uint64_t candidate = low + random() % low;
    if (trialPrime(candidate)) return candidate;
  }
}

// Products of random primes up to 64 bits, squares and higher powers among them: the primes they
// were made of come back.
TEST(FactorWord, FindsThePrimesAProductWasMadeOf) {
  std::mt19937_64 random(2024);
  for (int trial = 0; trial < 1500; ++trial) {
    std::vector<std::uint64_t> primes;
    std::uint64_t n = 1;
    for (std::uint64_t i = 0, count = 1 + random() % 5; i < count; ++i) {
      const std::uint64_t p = randomPrime(random, 2 + static_cast<int>(random() % 31));
      const std::uint64_t copies = random() % 4 == 0 ? 2 + random() % 3 : 1;
      for (std::uint64_t k = 0; k < copies && n <= UINT64_MAX / p; ++k) {
        n *= p;
        primes.push_back(p);
      }
    }
    expectFactors(n, primes);
    EXPECT_EQ(isPrimeWord(n), primes.size() == 1);
  }
}

}  // namespace
}  // namespace formulon::bignum
