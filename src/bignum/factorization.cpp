#include "bignum/factorization.h"

#include <flint/fmpz_factor.h>

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace formulon::bignum {

namespace {

// FLINT's quadratic sieve is tuned up to 91 digits; a larger cofactor is left to the
// elliptic-curve method, whose memory does not grow with the time it runs.
constexpr flint_bitcnt_t SieveBits = 300;
// fmpz_factor_smooth's own curves look for factors of up to this many bits.
constexpr slong SmoothBits = 100;
// Below this size curves aimed at factors of half the size split a number sooner than the sieve,
// which takes some 30 ms whatever the size.
constexpr flint_bitcnt_t CurvesFirstBits = 88;
// Beyond that, rounds of curves with a growing first-stage bound B1 (B2 = 100 B1). The second
// stage's prime table takes about 50 B1 bytes, so B1 stops growing at the cap.
constexpr mp_limb_t EcmCurves = 100;
constexpr mp_limb_t EcmFirstB1 = 470000;
constexpr mp_limb_t EcmMaxB1 = 1000000;
// The divisor search gives up after visiting this many partial products.
constexpr std::size_t DivisorSearchBudget = 200000;

class FactorTable {
 public:
  FactorTable() { fmpz_factor_init(table_); }
  ~FactorTable() { fmpz_factor_clear(table_); }
  FactorTable(const FactorTable&) = delete;
  FactorTable& operator=(const FactorTable&) = delete;

  fmpz_factor_struct* get() { return table_; }
  slong size() const { return table_->num; }
  const fmpz* prime(slong i) const { return table_->p + i; }
  std::uint64_t exponent(slong i) const { return table_->exp[i]; }

 private:
  fmpz_factor_t table_;
};

class RandomState {
 public:
  RandomState() { flint_randinit(state_); }
  ~RandomState() { flint_randclear(state_); }
  RandomState(const RandomState&) = delete;
  RandomState& operator=(const RandomState&) = delete;
  flint_rand_s* get() { return state_; }

 private:
  flint_rand_t state_;
};

void append(Factorization& out, const fmpz* prime, std::uint64_t exponent) {
  PrimePower power;
  fmpz_set(power.prime.get(), prime);
  power.exponent = exponent;
  out.push_back(std::move(power));
}

void appendTable(Factorization& out, const FactorTable& table, slong count,
                 std::uint64_t exponent) {
  for (slong i = 0; i < count; ++i) append(out, table.prime(i), table.exponent(i) * exponent);
}

void factorInto(Factorization& out, const fmpz* n, std::uint64_t exponent, RandomState& random);

// n is composite, with no factor that FLINT's smooth search found: rounds of curves until one
// splits it, then both parts are factorised in turn.
void splitByCurves(Factorization& out, const fmpz* n, std::uint64_t exponent, RandomState& random) {
  FlintInteger factor;
  for (mp_limb_t b1 = EcmFirstB1;; b1 = std::min(2 * b1, EcmMaxB1)) {
    if (fmpz_factor_ecm(factor.get(), EcmCurves, b1, 100 * b1, random.get(), n) == 0) continue;
    if (fmpz_cmp_ui(factor.get(), 1) <= 0 || fmpz_equal(factor.get(), n)) continue;
    FlintInteger cofactor;
    fmpz_divexact(cofactor.get(), n, factor.get());
    factorInto(out, factor.get(), exponent, random);
    factorInto(out, cofactor.get(), exponent, random);
    return;
  }
}

// Appends the factors when the smooth search (trial division, then curves aimed at factors of up
// to bits bits) splits n completely.
bool appendIfSmooth(Factorization& out, const fmpz* n, slong bits, std::uint64_t exponent) {
  FactorTable table;
  if (fmpz_factor_smooth(table.get(), n, bits, 1) == 0) return false;
  appendTable(out, table, table.size(), exponent);
  return true;
}

// Beyond the sieve's range: the smooth search first, then the sieve or more curves for the
// cofactor it leaves.
void factorLarge(Factorization& out, const fmpz* n, std::uint64_t exponent, RandomState& random) {
  FactorTable table;
  if (fmpz_factor_smooth(table.get(), n, SmoothBits, 1) != 0) {
    appendTable(out, table, table.size(), exponent);
    return;
  }
  // The last entry is the cofactor the smooth search could not split, proven composite.
  const slong last = table.size() - 1;
  appendTable(out, table, last, exponent);
  const std::uint64_t cofactorExponent = table.exponent(last) * exponent;
  FlintInteger cofactor;
  fmpz_set(cofactor.get(), table.prime(last));
  if (cofactor.bits() <= SieveBits) {
    factorInto(out, cofactor.get(), cofactorExponent, random);
  } else {
    splitByCurves(out, cofactor.get(), cofactorExponent, random);
  }
}

// Appends the prime factors of n >= 1, each exponent multiplied by exponent; a prime may appear
// more than once.
void factorInto(Factorization& out, const fmpz* n, std::uint64_t exponent, RandomState& random) {
  const flint_bitcnt_t bits = fmpz_bits(n);
  const slong halfBits = static_cast<slong>(bits / 2 + 2);
  if (bits <= CurvesFirstBits && appendIfSmooth(out, n, halfBits, exponent)) return;
  if (bits > SieveBits) {
    factorLarge(out, n, exponent, random);
    return;
  }
  FactorTable table;
  fmpz_factor(table.get(), n);
  appendTable(out, table, table.size(), exponent);
}

// Sorts by prime and merges repeated primes.
void normalise(Factorization& factors) {
  std::sort(factors.begin(), factors.end(),
            [](const PrimePower& a, const PrimePower& b) { return a.prime < b.prime; });
  Factorization merged;
  for (PrimePower& power : factors) {
    if (!merged.empty() && merged.back().prime == power.prime) {
      merged.back().exponent += power.exponent;
    } else {
      merged.push_back(std::move(power));
    }
  }
  factors = std::move(merged);
}

// Branch and bound over the prime powers, largest prime first: a partial product that reaches
// low is a divisor in range (multiplying on only makes it larger), and a branch is cut when even
// all the remaining prime powers cannot lift it to low, or when it is no better than the best.
class DivisorSearch {
 public:
  DivisorSearch(const Factorization& factors, const FlintInteger& low, const FlintInteger& high)
      : primes_(factors.rbegin(), factors.rend()), low_(low), best_(high) {
    reach_.resize(primes_.size() + 1, FlintInteger(1));
    for (std::size_t i = primes_.size(); i-- > 0;) {
      fmpz_pow_ui(reach_[i].get(), primes_[i].prime.get(), primes_[i].exponent);
      fmpz_mul(reach_[i].get(), reach_[i].get(), reach_[i + 1].get());
    }
  }

  DivisorInRange run() {
    visit(0, FlintInteger(1));
    if (visits_ > DivisorSearchBudget) return {DivisorInRange::Outcome::TooManyDivisors, {}};
    if (!found_) return {DivisorInRange::Outcome::None, {}};
    return {DivisorInRange::Outcome::Found, best_};
  }

 private:
  // x < best_ on entry.
  void visit(std::size_t level, const FlintInteger& x) {
    if (++visits_ > DivisorSearchBudget) return;
    if (x >= low_) {
      best_ = x;
      found_ = true;
      return;
    }
    if (level == primes_.size()) return;
    FlintInteger highest;
    fmpz_mul(highest.get(), x.get(), reach_[level].get());
    if (highest < low_) return;
    FlintInteger y = x;
    for (std::uint64_t e = 0; e <= primes_[level].exponent && y < best_; ++e) {
      visit(level + 1, y);
      if (visits_ > DivisorSearchBudget) return;
      fmpz_mul(y.get(), y.get(), primes_[level].prime.get());
    }
  }

  std::vector<PrimePower> primes_;
  std::vector<FlintInteger> reach_;  // reach_[i]: the product of the prime powers from i on
  FlintInteger low_;
  FlintInteger best_;
  bool found_ = false;
  std::size_t visits_ = 0;
};

}  // namespace

Factorization factorize(const FlintInteger& n) {
  assert(fmpz_sgn(n.get()) > 0);
  Factorization factors;
  RandomState random;
  factorInto(factors, n.get(), 1, random);
  normalise(factors);
  return factors;
}

bool quickToFactor(const FlintInteger& n) {
  return n.fitsWord();
}

FlintInteger product(const Factorization& factors) {
  FlintInteger result(1);
  FlintInteger power;
  for (const PrimePower& factor : factors) {
    fmpz_pow_ui(power.get(), factor.prime.get(), factor.exponent);
    fmpz_mul(result.get(), result.get(), power.get());
  }
  return result;
}

DivisorInRange smallestDivisorIn(const Factorization& factors, const FlintInteger& low,
                                 const FlintInteger& high) {
  assert(low > FlintInteger(1));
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
