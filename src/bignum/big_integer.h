#pragma once

#include <gmp.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/text.h"

namespace formulon::bignum {

// How a zero is written when an integer becomes text. The engine's digit strings write it as
// nothing at all (the sum of two empty operands is empty), while a count or a remainder shown to
// the user is the digit "0". Every conversion names the one it wants.
enum class ZeroText { Empty, Digit };

// A GMP integer that frees itself, read from and written as decimal digit strings (digits only,
// most significant first; leading zeros and the empty string read as their value).
class BigInteger {
 public:
  BigInteger() { mpz_init(value_); }
  explicit BigInteger(std::string_view digits) : BigInteger() { assign(digits); }
  explicit BigInteger(std::uint64_t value) { mpz_init_set_ui(value_, value); }
  ~BigInteger() { mpz_clear(value_); }
  BigInteger(const BigInteger& other) { mpz_init_set(value_, other.value_); }
  BigInteger(BigInteger&& other) noexcept : BigInteger() { mpz_swap(value_, other.value_); }
  BigInteger& operator=(const BigInteger& other) {
    mpz_set(value_, other.value_);
    return *this;
  }
  BigInteger& operator=(BigInteger&& other) noexcept {
    mpz_swap(value_, other.value_);
    return *this;
  }

  mpz_ptr get() { return value_; }
  mpz_srcptr get() const { return value_; }

  // digits holds only "0"-"9"; "" and "000" are zero.
  void assign(std::string_view digits);
  // The digits without leading zeros; zero as `zero` says.
  Text text(ZeroText zero) const;

  bool isZero() const { return mpz_sgn(value_) == 0; }
  // Whether |value| needs at most this many bits.
  bool fitsBits(std::size_t bits) const { return mpz_sizeinbase(value_, 2) <= bits; }
  // The low 64 or 128 bits of |value|.
  std::uint64_t low64() const { return mpz_getlimbn(value_, 0); }
  unsigned __int128 low128() const;

  friend bool operator==(const BigInteger& a, const BigInteger& b) {
    return mpz_cmp(a.value_, b.value_) == 0;
  }
  friend std::strong_ordering operator<=>(const BigInteger& a, const BigInteger& b) {
    return mpz_cmp(a.value_, b.value_) <=> 0;
  }

 private:
  mpz_t value_;
};

}  // namespace formulon::bignum
