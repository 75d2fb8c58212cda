#pragma once

#include <gmpxx.h>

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

// The one GMP integer of the program: GMP's own C++ class, whose arithmetic operators the
// fixed-point steps use, with the conversions from and to decimal digit strings (digits only, most
// significant first; leading zeros and the empty string read as their value) and the views of its
// low words that the engine and the factor finder take.
class BigInteger : public mpz_class {
 public:
  BigInteger() = default;
  explicit BigInteger(std::string_view digits) { assign(digits); }
  explicit BigInteger(std::uint64_t value) : mpz_class(static_cast<unsigned long>(value)) {}
  // The value of a GMP expression (a + b, a * b, ...).
  template <class T, class U>
  BigInteger(const __gmp_expr<T, U>& value) : mpz_class(value) {}  // NOLINT: as mpz_class
  template <class T, class U>
  BigInteger& operator=(const __gmp_expr<T, U>& value) {
    mpz_class::operator=(value);
    return *this;
  }

  mpz_ptr get() { return get_mpz_t(); }
  mpz_srcptr get() const { return get_mpz_t(); }

  // digits holds only "0"-"9"; "" and "000" are zero.
  void assign(std::string_view digits);
  // The digits without leading zeros; zero as `zero` says.
  Text text(ZeroText zero) const;

  bool isZero() const { return sgn(*this) == 0; }
  // Whether |value| needs at most this many bits.
  bool fitsBits(std::size_t bits) const { return mpz_sizeinbase(get(), 2) <= bits; }
  // The low 64 or 128 bits of |value|.
  std::uint64_t low64() const { return mpz_getlimbn(get(), 0); }
  unsigned __int128 low128() const;

  friend bool operator==(const BigInteger& a, const BigInteger& b) { return cmp(a, b) == 0; }
  friend std::strong_ordering operator<=>(const BigInteger& a, const BigInteger& b) {
    return cmp(a, b) <=> 0;
  }
};

}  // namespace formulon::bignum
