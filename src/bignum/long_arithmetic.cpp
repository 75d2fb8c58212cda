#include "bignum/long_arithmetic.h"

#include <gmp.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

namespace formulon::bignum {

namespace {

// An owned GMP integer.
class BigInteger {
 public:
  BigInteger() { mpz_init(value_); }
  explicit BigInteger(std::string_view digits) {
    mpz_init(value_);
    std::size_t start = std::min(digits.find_first_not_of('0'), digits.size());
    if (start == digits.size()) return;
    // mpz_set_str wants a terminated string; the copy is linear, the conversion subquadratic.
    Text terminated(digits.substr(start));
    [[maybe_unused]] int status = mpz_set_str(value_, terminated.c_str(), 10);
    assert(status == 0);
  }
  BigInteger(const BigInteger&) = delete;
  BigInteger& operator=(const BigInteger&) = delete;
  ~BigInteger() { mpz_clear(value_); }

  mpz_ptr get() { return value_; }
  bool isZero() const { return mpz_sgn(value_) == 0; }

  // The digits without leading zeros; "" for zero.
  Text digits() const {
    if (isZero()) return {};
    Text text(mpz_sizeinbase(value_, 10) + 2, '\0');
    mpz_get_str(text.data(), 10, value_);
    text.resize(std::strlen(text.c_str()));
    return text;
  }

 private:
  mpz_t value_;
};

// digits written in a field of width characters, leading zeros filling it.
Text padded(Text digits, std::size_t width) {
  if (digits.size() >= width) return digits;
  Text text;
  text.reserve(width);
  text.append(width - digits.size(), '0');
  text += digits;
  return text;
}

std::size_t leadingZeros(std::string_view digits) {
  return std::min(digits.find_first_not_of('0'), digits.size());
}

std::string_view withoutLeadingZeros(std::string_view digits) {
  return digits.substr(leadingZeros(digits));
}

// Products are formed on groups of 17 decimal digits, each in a slot of two limbs: the binary
// product of two such packings holds, slot by slot, the sums of the group products (below 2^128
// while the shorter operand has at most 2^15 groups), so the decimal digits come out in linear
// time instead of through a binary-to-decimal conversion, which costs more than the product.
constexpr std::size_t GroupDigits = 17;
constexpr std::uint64_t GroupBase = 100000000000000000ULL;
constexpr std::size_t SlotLimbs = 2;
constexpr std::size_t MaxPackedGroups = std::size_t{1} << 15;
using Slot = unsigned __int128;
static_assert(sizeof(mp_limb_t) == 8, "packing assumes 64-bit limbs");

std::size_t groupCount(std::string_view digits) {
  return (digits.size() + GroupDigits - 1) / GroupDigits;
}

// The least significant group first, one group in the low limb of each slot.
std::vector<mp_limb_t> packGroups(std::string_view digits) {
  std::vector<mp_limb_t> limbs(SlotLimbs * groupCount(digits), 0);
  std::size_t end = digits.size();
  for (std::size_t group = 0; end > 0; ++group) {
    std::size_t start = end > GroupDigits ? end - GroupDigits : 0;
    std::uint64_t value = 0;
    for (std::size_t i = start; i < end; ++i)
      value = value * 10 + static_cast<unsigned>(digits[i] - '0');
    limbs[SlotLimbs * group] = value;
    end = start;
  }
  return limbs;
}

// The digits of the slots' value, carrying from slot to slot in base 10^17.
Text unpackGroups(const std::vector<mp_limb_t>& limbs) {
  std::size_t groups = limbs.size() / SlotLimbs;
  Text text(groups * GroupDigits, '0');
  Slot carry = 0;
  for (std::size_t group = 0; group < groups; ++group) {
    Slot value =
        (static_cast<Slot>(limbs[SlotLimbs * group + 1]) << 64) + limbs[SlotLimbs * group] + carry;
    carry = value / GroupBase;
    std::uint64_t digits = static_cast<std::uint64_t>(value % GroupBase);
    for (std::size_t i = 0; i < GroupDigits; ++i, digits /= 10)
      text[(groups - group) * GroupDigits - 1 - i] = static_cast<char>('0' + digits % 10);
  }
  assert(carry == 0);
  text.erase(0, leadingZeros(text));
  return text;
}

// The digits of a * b without leading zeros; "" for zero.
Text productValue(std::string_view a, std::string_view b) {
  a = withoutLeadingZeros(a);
  b = withoutLeadingZeros(b);
  if (a.empty() || b.empty()) return {};
  if (a.size() < b.size()) std::swap(a, b);
  if (groupCount(b) > MaxPackedGroups) {
    BigInteger product;
    BigInteger left(a);
    BigInteger right(b);
    mpz_mul(product.get(), left.get(), right.get());
    return product.digits();
  }
  std::vector<mp_limb_t> left = packGroups(a);
  std::vector<mp_limb_t> right = packGroups(b);
  std::vector<mp_limb_t> product(left.size() + right.size());
  mpn_mul(product.data(), left.data(), static_cast<mp_size_t>(left.size()), right.data(),
          static_cast<mp_size_t>(right.size()));
  return unpackGroups(product);
}

}  // namespace

// Repeated addition keeps the accumulator as wide as the widest addend: a's own width (leading
// zeros included) enters at every non-zero multiplier digit and then shrinks by one per later
// digit, as each moves one digit into the tail. So the text is the product in a field of
// max(its digits, digits of b, length of a + length of b - 1 - leading zeros of b); a zero or
// empty multiplier adds nothing and leaves one zero per digit of b.
Text productDigits(std::string_view a, std::string_view b) {
  std::size_t multiplierZeros = leadingZeros(b);
  if (multiplierZeros == b.size()) return Text(b.size(), '0');
  Text digits = productValue(a, b);
  std::size_t width = std::max(digits.size(), b.size());
  if (a.size() + b.size() > multiplierZeros + 1)
    width = std::max(width, a.size() + b.size() - 1 - multiplierZeros);
  return padded(std::move(digits), width);
}

// The remainder is stripped of leading zeros after every subtraction; the digits brought down
// after the last non-zero quotient digit stay as they came, so it is as wide as the trailing zeros
// of the quotient at least.
DivisionDigits divideDigits(std::string_view dividend, std::string_view divisor) {
  assert(!divisor.empty() && divisor[0] != '0');
  BigInteger quotient;
  BigInteger remainder;
  BigInteger numerator(dividend);
  BigInteger denominator(divisor);
  mpz_tdiv_qr(quotient.get(), remainder.get(), numerator.get(), denominator.get());
  DivisionDigits texts;
  texts.quotient = quotient.isZero() ? Text("0") : quotient.digits();
  if (remainder.isZero()) {
    texts.remainder = "0";
  } else {
    const Text& digits = texts.quotient;
    std::size_t trailingZeros =
        quotient.isZero() ? 1 : digits.size() - 1 - digits.find_last_not_of('0');
    texts.remainder = padded(remainder.digits(), trailingZeros);
  }
  return texts;
}

Text squareRootDigits(std::string_view radicand) {
  BigInteger value(radicand);
  BigInteger scale;
  mpz_ui_pow_ui(scale.get(), 10, radicand.size());
  mpz_mul(value.get(), value.get(), scale.get());
  mpz_sqrt(value.get(), value.get());
  return padded(value.digits(), std::max<std::size_t>(radicand.size(), 1));
}

}  // namespace formulon::bignum
