#include "bignum/factorization.h"

#include <cassert>
#include <cstddef>

namespace formulon::bignum {

namespace {

// The divisor search gives up after visiting this many partial products.
constexpr std::size_t DivisorSearchBudget = 200000;
// mpz_probab_prime_p runs a Baillie-PSW test and then this many rounds less 24 of Miller-Rabin
// with random bases.
constexpr int PrimeTestRounds = 40;

// Branch and bound over the prime powers, largest prime first: a partial product that reaches
// low is a divisor in range (multiplying on only makes it larger), and a branch is cut when even
// all the remaining prime powers cannot lift it to low, or when it is no better than the best.
class DivisorSearch {
 public:
  DivisorSearch(const Factorization& factors, const BigInteger& low, const BigInteger& high)
      : primes_(factors.rbegin(), factors.rend()), low_(low), best_(high) {
    reach_.resize(primes_.size() + 1, BigInteger(1));
    for (std::size_t i = primes_.size(); i-- > 0;) {
      mpz_pow_ui(reach_[i].get(), primes_[i].prime.get(), primes_[i].exponent);
      mpz_mul(reach_[i].get(), reach_[i].get(), reach_[i + 1].get());
    }
  }

  DivisorInRange run() {
    visit(0, BigInteger(1));
    if (visits_ > DivisorSearchBudget) return {DivisorInRange::Outcome::TooManyDivisors, {}};
    if (!found_) return {DivisorInRange::Outcome::None, {}};
    return {DivisorInRange::Outcome::Found, best_};
  }

 private:
  // x < best_ on entry.
  void visit(std::size_t level, const BigInteger& x) {
    if (++visits_ > DivisorSearchBudget) return;
    if (x >= low_) {
      best_ = x;
      found_ = true;
      return;
    }
    if (level == primes_.size()) return;
    BigInteger highest;
    mpz_mul(highest.get(), x.get(), reach_[level].get());
    if (highest < low_) return;
    BigInteger y = x;
    for (std::uint64_t e = 0; e <= primes_[level].exponent && y < best_; ++e) {
      visit(level + 1, y);
      if (visits_ > DivisorSearchBudget) return;
      mpz_mul(y.get(), y.get(), primes_[level].prime.get());
    }
  }

  std::vector<PrimePower> primes_;
  std::vector<BigInteger> reach_;  // reach_[i]: the product of the prime powers from i on
  BigInteger low_;
  BigInteger best_;
  bool found_ = false;
  std::size_t visits_ = 0;
};

}  // namespace

BigInteger product(const Factorization& factors) {
  BigInteger result(1);
  BigInteger power;
  for (const PrimePower& factor : factors) {
    mpz_pow_ui(power.get(), factor.prime.get(), factor.exponent);
    mpz_mul(result.get(), result.get(), power.get());
  }
  return result;
}

bool ascendingPrimes(const Factorization& factors) {
  for (std::size_t i = 0; i < factors.size(); ++i) {
    if (i > 0 && factors[i].prime <= factors[i - 1].prime) return false;
    if (mpz_probab_prime_p(factors[i].prime.get(), PrimeTestRounds) == 0) return false;
  }
  return true;
}

DivisorInRange smallestDivisorIn(const Factorization& factors, const BigInteger& low,
                                 const BigInteger& high) {
  assert(low > BigInteger(1));
  // Every divisor above 1 has a prime factor at least the smallest prime, so when that prime
  // reaches low it is the answer.
  if (!factors.empty() && factors.front().prime >= low) {
    if (factors.front().prime < high)
      return {DivisorInRange::Outcome::Found, factors.front().prime};
    return {DivisorInRange::Outcome::None, {}};
  }
  return DivisorSearch(factors, low, high).run();
}

}  // namespace formulon::bignum
