#include "bignum/pi_digits.h"

#include <mpfr.h>

#include <algorithm>
#include <cmath>

namespace formulon::bignum {

namespace {

// Kept beyond what is asked for, so that a slightly longer request needs no new computation.
constexpr long SpareDecimals = 64;

// An MPFR number that frees itself.
class Real {
 public:
  explicit Real(mpfr_prec_t bits) { mpfr_init2(value_, bits); }
  ~Real() { mpfr_clear(value_); }
  Real(const Real&) = delete;
  Real& operator=(const Real&) = delete;
  mpfr_ptr get() { return value_; }

 private:
  mpfr_t value_;
};

// floor(pi * 10^decimals) from pi rounded down and up: both give the same digits unless the
// digits after the cut are a run of nines as long as the guard, and then more bits decide.
mpz_class scaledPi(long decimals) {
  const mpz_class scale = powerOfTen(decimals);
  for (mpfr_prec_t guard = 64;; guard *= 2) {
    const auto bits = static_cast<mpfr_prec_t>(std::ceil(decimals * std::log2(10.0))) + guard;
    mpz_class digits[2];
    const mpfr_rnd_t directions[2] = {MPFR_RNDD, MPFR_RNDU};
    for (int i = 0; i < 2; ++i) {
      Real pi(bits);
      mpfr_const_pi(pi.get(), directions[i]);
      mpfr_mul_z(pi.get(), pi.get(), scale.get_mpz_t(), directions[i]);
      mpfr_get_z(digits[i].get_mpz_t(), pi.get(), MPFR_RNDD);
    }
    if (digits[0] == digits[1]) return digits[0];
  }
}

}  // namespace

Decimal piDigits(BigContext& context, long n) {
  Decimal& pi = context.caches.pi;
  if (textLength(pi) < n) {
    long decimals = std::max(n - 2, 0L) + SpareDecimals;
    pi.magnitude = scaledPi(decimals);
    pi.width = decimals + 1;
    pi.decimals = decimals;
    pi.point = true;
  }
  return firstChars(pi, n);
}

}  // namespace formulon::bignum
