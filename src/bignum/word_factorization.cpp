#include "bignum/word_factorization.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <numeric>
#include <vector>

namespace formulon::bignum {

namespace {

using DoubleWord = unsigned __int128;

// The Miller-Rabin bases, and the divisors of the trial division before rho.
constexpr std::array<std::uint64_t, 12> WitnessPrimes = {2,  3,  5,  7,  11, 13,
                                                         17, 19, 23, 29, 31, 37};
constexpr std::array<std::uint64_t, 18> SmallPrimes = {2,  3,  5,  7,  11, 13, 17, 19, 23,
                                                       29, 31, 37, 41, 43, 47, 53, 59, 61};
// A number without a prime factor below this, and below its square, is prime.
constexpr std::uint64_t TrialLimit = 64;
// Rho multiplies this many differences together before it takes one gcd with n.
constexpr std::uint64_t DifferencesPerGcd = 128;

std::uint64_t high(DoubleWord x) {
  return static_cast<std::uint64_t>(x >> 64);
}
std::uint64_t low(DoubleWord x) {
  return static_cast<std::uint64_t>(x);
}

// Arithmetic modulo an odd n in Montgomery form: x stands for x * 2^64 mod n, so that a product
// needs no division. Values are below n.
class Montgomery {
 public:
  explicit Montgomery(std::uint64_t n) : n_(n), inverse_(inverseModWord(n)) {
    assert(n % 2 == 1);
    const std::uint64_t r = (0 - n) % n;  // 2^64 mod n
    one_ = r;
    rSquared_ = low(static_cast<DoubleWord>(r) * r % n);
  }

  std::uint64_t modulus() const { return n_; }
  std::uint64_t one() const { return one_; }
  std::uint64_t minusOne() const { return n_ - one_; }
  std::uint64_t toForm(std::uint64_t x) const { return multiply(x % n_, rSquared_); }

  std::uint64_t multiply(std::uint64_t a, std::uint64_t b) const {
    return reduce(static_cast<DoubleWord>(a) * b);
  }
  std::uint64_t add(std::uint64_t a, std::uint64_t b) const {
    return a >= n_ - b ? a - (n_ - b) : a + b;
  }
  std::uint64_t power(std::uint64_t base, std::uint64_t exponent) const {
    std::uint64_t result = one_;
    for (; exponent > 0; exponent >>= 1) {
      if (exponent & 1) result = multiply(result, base);
      base = multiply(base, base);
    }
    return result;
  }

 private:
  // n^-1 modulo 2^64 by Newton's iteration: n is its own inverse to 3 bits, and each step
  // doubles the bits.
  static std::uint64_t inverseModWord(std::uint64_t n) {
    std::uint64_t x = n;
    for (int step = 0; step < 5; ++step) x *= 2 - n * x;
    return x;
  }
  // t * 2^-64 mod n for t < n * 2^64: m * n has the low word of t, so t - m * n is a multiple of
  // 2^64 and its high word is the result, less n when it fell below zero.
  std::uint64_t reduce(DoubleWord t) const {
    const std::uint64_t m = low(t) * inverse_;
    const std::uint64_t mn = high(static_cast<DoubleWord>(m) * n_);
    return high(t) >= mn ? high(t) - mn : high(t) - mn + n_;
  }

  std::uint64_t n_;
  std::uint64_t inverse_;
  std::uint64_t one_ = 0;
  std::uint64_t rSquared_ = 0;
};

// One strong probable-prime test of an odd n > 2 to the base a, with n - 1 = d * 2^s.
bool strongProbablePrime(const Montgomery& field, std::uint64_t a, std::uint64_t d, int s) {
  std::uint64_t x = field.power(field.toForm(a), d);
  if (x == field.one() || x == field.minusOne()) return true;
  for (int i = 1; i < s; ++i) {
    x = field.multiply(x, x);
    if (x == field.minusOne()) return true;
  }
  return false;
}

std::uint64_t distance(std::uint64_t a, std::uint64_t b) {
  return a > b ? a - b : b - a;
}

// Pollard's rho with Brent's cycle search on x -> x^2 + c, for an odd composite n: a divisor of
// n above 1, which is n itself when this c fails.
std::uint64_t rhoDivisor(const Montgomery& field, std::uint64_t c) {
  const std::uint64_t n = field.modulus();
  const auto step = [&](std::uint64_t x) { return field.add(field.multiply(x, x), c); };
  std::uint64_t y = field.toForm(2);
  std::uint64_t x = y;
  std::uint64_t saved = y;
  std::uint64_t product = field.one();
  std::uint64_t divisor = 1;
  for (std::uint64_t length = 1; divisor == 1; length *= 2) {
    x = y;
    for (std::uint64_t i = 0; i < length; ++i) y = step(y);
    for (std::uint64_t done = 0; done < length && divisor == 1; done += DifferencesPerGcd) {
      saved = y;
      const std::uint64_t batch = std::min(DifferencesPerGcd, length - done);
      for (std::uint64_t i = 0; i < batch; ++i) {
        y = step(y);
        product = field.multiply(product, distance(x, y));
      }
      divisor = std::gcd(product, n);
    }
  }
  if (divisor != n) return divisor;
  // The batch passed a factor and n together: the difference that found the factor, one by one.
  do {
    saved = step(saved);
    divisor = std::gcd(distance(x, saved), n);
  } while (divisor == 1);
  return divisor;
}

// Appends the prime factors of n > 1, which has none below TrialLimit, with repeats.
void splitInto(std::vector<std::uint64_t>& primes, std::uint64_t n) {
  if (isPrimeWord(n)) {
    primes.push_back(n);
    return;
  }
  const Montgomery field(n);
  std::uint64_t divisor = n;
  for (std::uint64_t c = 1; divisor == n; ++c) divisor = rhoDivisor(field, field.toForm(c));
  splitInto(primes, divisor);
  splitInto(primes, n / divisor);
}

}  // namespace

bool isPrimeWord(std::uint64_t n) {
  for (std::uint64_t p : SmallPrimes) {
    if (n % p == 0) return n == p;
  }
  if (n < TrialLimit * TrialLimit) return n > 1;
  std::uint64_t d = n - 1;
  int s = 0;
  for (; d % 2 == 0; d /= 2) ++s;
  const Montgomery field(n);
  return std::all_of(WitnessPrimes.begin(), WitnessPrimes.end(),
                     [&](std::uint64_t a) { return strongProbablePrime(field, a, d, s); });
}

Factorization factorWord(std::uint64_t n) {
  assert(n >= 1);
  std::vector<std::uint64_t> primes;
  for (std::uint64_t p : SmallPrimes) {
    for (; n % p == 0; n /= p) primes.push_back(p);
  }
  if (n > 1) splitInto(primes, n);
  std::sort(primes.begin(), primes.end());
  Factorization factors;
  for (std::size_t i = 0; i < primes.size(); ++i) {
    if (i == 0 || primes[i] != primes[i - 1]) factors.push_back({BigInteger(primes[i]), 0});
    ++factors.back().exponent;
  }
  return factors;
}

}  // namespace formulon::bignum
