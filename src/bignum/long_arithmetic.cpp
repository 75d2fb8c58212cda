#include "bignum/long_arithmetic.h"

#include <gmp.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <future>
#include <system_error>
#include <vector>

#include "bignum/big_integer.h"

namespace formulon::bignum {

namespace {

static_assert(sizeof(mp_limb_t) == 8, "packing assumes 64-bit limbs");
static_assert(std::endian::native == std::endian::little, "digits are read eight bytes at a time");

// Products are formed on groups of 16 decimal digits, each in the low limb of a slot of two limbs:
// the binary product of two such packings holds, slot by slot, the sums of the group products, so
// the decimal digits come out in linear time instead of through a binary-to-decimal conversion,
// which costs several times more than the product itself.
constexpr std::size_t GroupDigits = 16;
constexpr std::uint64_t GroupBase = 10'000'000'000'000'000;
constexpr std::size_t SlotLimbs = 2;
using Slot = unsigned __int128;
// Base-10^16 groups, the least significant first.
using Groups = std::vector<std::uint64_t>;
using Limbs = std::vector<mp_limb_t>;

std::size_t leadingZeros(std::string_view digits) {
  return std::min(digits.find_first_not_of('0'), digits.size());
}

std::string_view withoutLeadingZeros(std::string_view digits) {
  return digits.substr(leadingZeros(digits));
}

std::size_t groupCount(std::string_view digits) {
  return (digits.size() + GroupDigits - 1) / GroupDigits;
}

// The value of eight digit characters, the first one most significant: neighbouring digits are
// combined into pairs, pairs into fours and fours into the eight by one multiplication each.
std::uint64_t eightDigitsValue(const char* digits) {
  std::uint64_t chunk;
  std::memcpy(&chunk, digits, sizeof chunk);
  chunk = (chunk & 0x0F0F0F0F0F0F0F0F) * (10 * 256 + 1) >> 8;
  chunk = (chunk & 0x00FF00FF00FF00FF) * (100 * 65536 + 1) >> 16;
  return (chunk & 0x0000FFFF0000FFFF) * (10000 * (std::uint64_t{1} << 32) + 1) >> 32;
}

std::uint64_t groupValue(std::string_view digits) {
  if (digits.size() == GroupDigits)
    return eightDigitsValue(digits.data()) * 100'000'000 + eightDigitsValue(digits.data() + 8);
  std::uint64_t value = 0;
  for (char c : digits) value = value * 10 + static_cast<unsigned>(c - '0');
  return value;
}

// One group in the low limb of each slot, the least significant group first.
Limbs packSlots(std::string_view digits) {
  Limbs limbs(SlotLimbs * groupCount(digits), 0);
  std::size_t end = digits.size();
  for (std::size_t slot = 0; end > 0; slot += SlotLimbs) {
    std::size_t start = end > GroupDigits ? end - GroupDigits : 0;
    limbs[slot] = groupValue(digits.substr(start, end - start));
    end = start;
  }
  return limbs;
}

// Slot sums stay below 2^128 while the multiplier has at most this many groups, counting the
// carry from the slot below and the group already held where it is added.
constexpr std::size_t MaxChunkGroups = (~Slot{0} / GroupBase - 1) / (GroupBase - 1);

// Adds the slots' value, shifted by `offset` groups, to the product, carrying in base 10^16. The
// sum so far is a times the multiplier's groups below offset plus this chunk, which the groups
// up to the last slot's hold: nothing carries out of them.
void addSlots(const Limbs& slots, Groups& product, std::size_t offset) {
  Slot carry = 0;
  std::size_t group = offset;
  for (std::size_t slot = 0; slot < slots.size(); slot += SlotLimbs, ++group) {
    Slot value = (static_cast<Slot>(slots[slot + 1]) << 64) + slots[slot] + carry + product[group];
    carry = value / GroupBase;
    product[group] = static_cast<std::uint64_t>(value - carry * GroupBase);
  }
  assert(carry == 0);
}

// a * b with a at least as long as b, both without leading zeros, b multiplied in chunks.
Groups productGroups(std::string_view a, std::string_view b, std::size_t chunkGroups) {
  Limbs left = packSlots(a);
  Limbs right = packSlots(b);
  std::size_t rightGroups = right.size() / SlotLimbs;
  Groups product(left.size() / SlotLimbs + rightGroups, 0);
  const bool square = a == b && rightGroups <= chunkGroups;
  Limbs slots;
  for (std::size_t first = 0; first < rightGroups; first += chunkGroups) {
    std::size_t count = std::min(chunkGroups, rightGroups - first);
    const mp_limb_t* chunk = right.data() + SlotLimbs * first;
    auto chunkLimbs = static_cast<mp_size_t>(SlotLimbs * count);
    slots.assign(left.size() + SlotLimbs * count, 0);
    if (square) {
      mpn_sqr(slots.data(), left.data(), chunkLimbs);
    } else {
      mpn_mul(slots.data(), left.data(), static_cast<mp_size_t>(left.size()), chunk, chunkLimbs);
    }
    addSlots(slots, product, first);
  }
  return product;
}

// The eight digit characters of value (below 10^8) ending just before end. The value is split
// into halves of four digits, quarters of two and single digits, each split done on all its
// parts at once in their lanes of one word (dividing by 100 and by 10 as multiplications).
void writeEightDigits(std::uint32_t value, char* end) {
  std::uint64_t halves = value / 10000 | std::uint64_t{value % 10000} << 32;
  std::uint64_t hundreds = (halves * 10486 >> 20) & 0x0000007F0000007F;
  std::uint64_t quarters = hundreds | (halves - hundreds * 100) << 16;
  std::uint64_t tens = (quarters * 103 >> 10) & 0x000F000F000F000F;
  std::uint64_t digits = tens | (quarters - tens * 10) << 8;
  digits += 0x3030303030303030;
  std::memcpy(end - 8, &digits, sizeof digits);
}

// The product in a field of at least width characters, zeros in front.
Text groupsText(const Groups& groups, std::size_t width) {
  std::size_t top = groups.size();
  while (top > 0 && groups[top - 1] == 0) --top;
  std::size_t topDigits = 0;
  for (std::uint64_t value = top > 0 ? groups[top - 1] : 0; value != 0; value /= 10) ++topDigits;
  std::size_t length = top > 0 ? (top - 1) * GroupDigits + topDigits : 0;
  Text text(std::max(length, width), '0');
  char* end = text.data() + text.size();
  for (std::size_t group = 0; group + 1 < top; ++group, end -= GroupDigits) {
    writeEightDigits(static_cast<std::uint32_t>(groups[group] % 100'000'000), end);
    writeEightDigits(static_cast<std::uint32_t>(groups[group] / 100'000'000), end - 8);
  }
  for (std::uint64_t value = top > 0 ? groups[top - 1] : 0; value != 0; value /= 10)
    *--end = static_cast<char>('0' + value % 10);
  return text;
}

// From this many digits on, the two conversions between decimal and binary that a division needs
// at each end run side by side: each costs more than the division itself, and starting a thread
// costs no more than converting a few thousand digits.
constexpr std::size_t ParallelConversionDigits = 100'000;

// Runs first on a thread of its own and second on this one when `parallel` (and a thread can be
// had), else one after the other; an exception of either (a full text pool) reaches the caller.
template <class First, class Second>
void bothOf(bool parallel, First first, Second second) {
  std::future<void> other;
  if (parallel) {
    try {
      other = std::async(std::launch::async, first);
    } catch (const std::system_error&) {
      parallel = false;  // no thread to be had: the work is done here
    }
  }
  if (!parallel) {
    first();
    second();
    return;
  }
  try {
    second();
  } catch (...) {
    other.wait();
    throw;
  }
  other.get();
}

// digits written in a field of width characters, leading zeros filling it.
Text padded(Text digits, std::size_t width) {
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

}  // namespace

// Repeated addition keeps the accumulator as wide as the widest addend: a's own width (leading
// zeros included) enters at every non-zero multiplier digit and then shrinks by one per later
// digit, as each moves one digit into the tail. So the text is the product in a field of
// max(its digits, digits of b, length of a + length of b - 1 - leading zeros of b); a zero or
// empty multiplier adds nothing and leaves one zero per digit of b.
Text productDigits(std::string_view a, std::string_view b, std::size_t chunkGroups) {
  assert(chunkGroups > 0);
  std::size_t multiplierZeros = leadingZeros(b);
  if (multiplierZeros == b.size()) return Text(b.size(), '0');
  std::size_t width = b.size();
  if (a.size() + b.size() > multiplierZeros + 1)
    width = std::max(width, a.size() + b.size() - 1 - multiplierZeros);
  std::string_view left = withoutLeadingZeros(a);
  std::string_view right = b.substr(multiplierZeros);
  if (left.empty()) return Text(width, '0');
  if (left.size() < right.size()) std::swap(left, right);
  return groupsText(productGroups(left, right, std::min(chunkGroups, MaxChunkGroups)), width);
}

Text productDigits(std::string_view a, std::string_view b) {
  return productDigits(a, b, MaxChunkGroups);
}

// The remainder is stripped of leading zeros after every subtraction; the digits brought down
// after the last non-zero quotient digit stay as they came, so it is as wide as the trailing zeros
// of the quotient at least.
DivisionDigits divideDigits(std::string_view dividend, std::string_view divisor) {
  assert(!divisor.empty() && divisor[0] != '0');
  const bool parallel = dividend.size() >= ParallelConversionDigits;
  BigInteger numerator;
  BigInteger denominator;
  bothOf(
      parallel, [&] { numerator.assign(dividend); }, [&] { denominator.assign(divisor); });
  BigInteger quotient;
  BigInteger remainder;
  mpz_tdiv_qr(quotient.get(), remainder.get(), numerator.get(), denominator.get());
  BigInteger().swap(numerator);  // its memory back before the texts take theirs
  DivisionDigits texts;
  bothOf(
      parallel, [&] { texts.quotient = quotient.text(ZeroText::Digit); },
      [&] { texts.remainder = remainder.text(ZeroText::Digit); });
  if (remainder.isZero()) return texts;
  const Text& digits = texts.quotient;
  const std::size_t trailingZeros =
      quotient.isZero() ? 1 : digits.size() - 1 - digits.find_last_not_of('0');
  texts.remainder = padded(std::move(texts.remainder), trailingZeros);
  return texts;
}

Text squareRootDigits(std::string_view radicand) {
  BigInteger value(radicand);
  BigInteger scale;
  mpz_ui_pow_ui(scale.get(), 10, radicand.size());
  mpz_mul(value.get(), value.get(), scale.get());
  mpz_sqrt(value.get(), value.get());
  return padded(value.text(ZeroText::Empty), std::max<std::size_t>(radicand.size(), 1));
}

}  // namespace formulon::bignum
