#include "bignum/pi_digits.h"

#include <algorithm>

#include "bignum/real.h"

namespace formulon::bignum {

namespace {

// Kept beyond what is asked for, so that a slightly longer request needs no new computation.
constexpr long SpareCharacters = 64;

// Pi rounded down and up gives the same characters unless those after the cut are a run of
// nines as long as the guard bits; then more bits decide.
Text piCharacters(long length) {
  Text text;
  for (mpfr_prec_t guard = 64;; guard *= 2) {
    Real low(bitsForDigits(length) + guard);
    Real high(bitsForDigits(length) + guard);
    mpfr_const_pi(low.get(), MPFR_RNDD);
    mpfr_const_pi(high.get(), MPFR_RNDU);
    if (cutText(low, high, length, text)) return text;
  }
}

}  // namespace

Decimal piDigits(BigContext& context, long n) {
  Decimal& pi = context.caches.pi;
  if (textLength(pi) < n) pi = decimalOf(piCharacters(std::max(n, 3L) + SpareCharacters));
  return firstChars(context, pi, n);
}

}  // namespace formulon::bignum
