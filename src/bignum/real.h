#pragma once

#include <mpfr.h>

#include "platform/text.h"

namespace formulon::bignum {

// An MPFR number of a given precision in bits that frees itself.
class Real {
 public:
  explicit Real(mpfr_prec_t bits) { mpfr_init2(value_, bits); }
  ~Real() { mpfr_clear(value_); }
  Real(const Real&) = delete;
  Real& operator=(const Real&) = delete;
  mpfr_ptr get() { return value_; }
  mpfr_srcptr get() const { return value_; }

 private:
  mpfr_t value_;
};

// The bits that hold a number to this many significant decimal digits.
mpfr_prec_t bitsForDigits(long digits);

// The first length characters of the clean number text (a minus sign, the integer digits
// without leading zeros, the point, the decimals: "-.5", "2.30", "12.") shared by every value
// from low to high; false when they differ there, or when the range holds zero.
bool cutText(const Real& low, const Real& high, long length, Text& text);

}  // namespace formulon::bignum
