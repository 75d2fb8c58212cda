#pragma once

#include <flint/fmpz.h>

#include <compare>
#include <cstdint>
#include <string_view>

#include "platform/text.h"

namespace formulon::bignum {

// A FLINT integer that frees itself: the number type of the factoring code. FLINT keeps a value
// below 2^62 in the word itself and a larger one as a GMP integer.
class FlintInteger {
 public:
  FlintInteger() { fmpz_init(value_); }
  explicit FlintInteger(std::uint64_t value) { fmpz_init_set_ui(value_, value); }
  // digits holds only "0"-"9"; the empty text is zero.
  explicit FlintInteger(std::string_view digits);
  FlintInteger(const FlintInteger& other) { fmpz_init_set(value_, other.value_); }
  FlintInteger(FlintInteger&& other) noexcept {
    fmpz_init(value_);
    fmpz_swap(value_, other.value_);
  }
  FlintInteger& operator=(const FlintInteger& other) {
    fmpz_set(value_, other.value_);
    return *this;
  }
  FlintInteger& operator=(FlintInteger&& other) noexcept {
    fmpz_swap(value_, other.value_);
    return *this;
  }
  ~FlintInteger() { fmpz_clear(value_); }

  fmpz* get() { return value_; }
  const fmpz* get() const { return value_; }

  // The decimal digits, with "-" before a negative value.
  Text text() const;
  bool fitsWord() const { return fmpz_abs_fits_ui(value_) != 0; }
  std::uint64_t word() const { return fmpz_get_ui(value_); }
  std::size_t bits() const { return fmpz_bits(value_); }

  friend bool operator==(const FlintInteger& a, const FlintInteger& b) {
    return fmpz_equal(a.value_, b.value_) != 0;
  }
  friend std::strong_ordering operator<=>(const FlintInteger& a, const FlintInteger& b) {
    return fmpz_cmp(a.value_, b.value_) <=> 0;
  }

 private:
  fmpz_t value_;
};

}  // namespace formulon::bignum
