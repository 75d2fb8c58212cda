#include "bignum/digits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace formulon::bignum {

namespace {

constexpr unsigned char OverflowMark = 0x80;

// "3." and the first 297 decimals of pi, truncated.
constexpr std::string_view PiText =
    "3.141592653589793238462643383279502884197169399375105820974944592307816406286208998628034825"
    "342117067982148086513282306647093844609550582231725359408128481117450284102701938521105559"
    "644622948954930381964428810975665933446128475648233786783165271201909145648566923460348610"
    "454326648213393607260249141";
static_assert(PiText.size() == 299);

int code(char c) {
  return static_cast<unsigned char>(c);
}

// What cleaning does with a character; one entry per byte.
enum class CleanClass : unsigned char { Drop, Digit, Zero, Minus, Point, Stop };

constexpr std::array<CleanClass, 256> CleanClasses = [] {
  std::array<CleanClass, 256> classes{};
  for (char c = '1'; c <= '9'; ++c) classes[static_cast<unsigned char>(c)] = CleanClass::Digit;
  classes['0'] = CleanClass::Zero;
  classes['-'] = CleanClass::Minus;
  classes['.'] = CleanClass::Point;
  classes[','] = CleanClass::Point;
  classes[':'] = CleanClass::Stop;
  classes['\''] = CleanClass::Stop;
  return classes;
}();

CleanClass cleanClass(char c) {
  return CleanClasses[static_cast<unsigned char>(c)];
}

bool isDigit(char c) {
  return static_cast<unsigned char>(c - '0') < 10;
}

// Non-zero when one of the eight bytes at text is not a digit: a digit has the high half 3 and a
// low half that does not carry into the high half when 6 is added.
std::uint64_t notDigitBits(const char* text) {
  std::uint64_t bytes;
  std::memcpy(&bytes, text, sizeof bytes);
  constexpr std::uint64_t High = 0xF0F0F0F0F0F0F0F0;
  constexpr std::uint64_t Low = 0x0F0F0F0F0F0F0F0F;
  return ((bytes & High) ^ 0x3030303030303030) | (((bytes & Low) + 0x0606060606060606) & High);
}

bool eightDigits(const char* text) {
  return notDigitBits(text) == 0;
}

// The length of the run of digits that text begins with, tested 32 and then eight bytes at a
// time where it can be: operands can be millions of digits long.
std::size_t digitRun(std::string_view text) {
  const char* start = text.data();
  std::size_t length = 0;
  while (length + 32 <= text.size() &&
         (notDigitBits(start + length) | notDigitBits(start + length + 8) |
          notDigitBits(start + length + 16) | notDigitBits(start + length + 24)) == 0)
    length += 32;
  while (length + 8 <= text.size() && eightDigits(start + length)) length += 8;
  while (length < text.size() && isDigit(text[length])) ++length;
  return length;
}

// Runs of digits are copied whole.
ScannedNumber scanNumberText(std::string_view text) {
  ScannedNumber scan;
  Text& clean = scan.text;
  clean.reserve(text.size());
  bool pointSeen = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (cleanClass(text[i])) {
      case CleanClass::Stop:
        return scan;
      case CleanClass::Zero:
        if (clean.empty()) break;
        [[fallthrough]];
      case CleanClass::Digit: {
        std::size_t run = 1 + digitRun(text.substr(i + 1));
        clean.append(text, i, run);
        i += run - 1;
        break;
      }
      case CleanClass::Minus:
        scan.lastMinus = clean.size();
        clean += '-';
        break;
      case CleanClass::Point:
        if (!pointSeen) {
          scan.point = clean.size();
          clean += '.';
        }
        pointSeen = true;
        break;
      case CleanClass::Drop:
        break;
    }
  }
  return scan;
}

}  // namespace

ScannedNumber scanNumber(BigContext& context, std::string_view text) {
  if (context.hooks.pollF1) context.hooks.pollF1();
  return scanNumberText(text);
}

Text cleanNumber(BigContext& context, std::string_view text) {
  return scanNumber(context, text).text;
}

namespace {

static_assert(std::endian::native == std::endian::little, "digits are read eight bytes at a time");

constexpr std::uint64_t EveryByte = 0x0101010101010101;
constexpr std::uint64_t DigitZeros = '0' * EveryByte;
// 256 - 10 in every byte: a byte overflows into the next exactly when its digit sum reaches 10.
constexpr std::uint64_t DecimalExcess = (256 - 10) * EveryByte;

// The values of eight digit characters, the last one in the lowest byte, so that carries and
// borrows between the bytes of the word run from a digit to the one before it.
std::uint64_t digitValues(const char* text) {
  std::uint64_t bytes;
  std::memcpy(&bytes, text, sizeof bytes);
  return __builtin_bswap64(bytes) - DigitZeros;
}

void storeDigitValues(char* text, std::uint64_t values) {
  std::uint64_t bytes = __builtin_bswap64(values + DigitZeros);
  std::memcpy(text, &bytes, sizeof bytes);
}

// The bytes of values that are 246 or more (those that did not carry, or that borrowed) lose
// 246, leaving each byte a digit.
std::uint64_t settled(std::uint64_t values) {
  return values - ((values >> 7) & EveryByte) * (256 - 10);
}

int addEightDigits(char* target, std::uint64_t addend, int carry) {
  unsigned __int128 sum = static_cast<unsigned __int128>(digitValues(target)) + addend +
                          DecimalExcess + static_cast<unsigned>(carry);
  storeDigitValues(target, settled(static_cast<std::uint64_t>(sum)));
  return static_cast<int>(sum >> 64);
}

int subtractEightDigits(char* target, std::uint64_t subtrahend, int borrow) {
  unsigned __int128 difference = static_cast<unsigned __int128>(digitValues(target)) - subtrahend -
                                 static_cast<unsigned>(borrow);
  storeDigitValues(target, settled(static_cast<std::uint64_t>(difference)));
  return static_cast<int>(difference >> 127);
}

// One position of the addition on character codes, whatever they are.
int addOneDigit(char& target, char addend, int carry) {
  int value = code(target) + carry + code(addend) - '0';
  carry = value >= '9' + 1 ? 1 : 0;
  target = static_cast<char>(carry == 1 ? value - 10 : value);
  return carry;
}

int subtractOneDigit(char& target, char subtrahend, int borrow) {
  int taken = code(subtrahend) + borrow;
  int value = code(target);
  borrow = value < taken ? 1 : 0;
  target = static_cast<char>(value + 10 * borrow - taken + '0');
  return borrow;
}

// Runs a carrying operation over every position of target from the last one, `other` aligned at
// the right and read as "0" where it is used up. Eight positions are done at once where both hold
// digits there; the others one at a time, as character codes. Returns the final carry.
template <auto eightPositions, auto onePosition>
int fromTheRight(Text& target, std::string_view other) {
  int carry = 0;
  std::size_t remaining = other.size();
  for (std::size_t i = target.size(); i > 0;) {
    bool otherReady =
        remaining == 0 || (remaining >= 8 && eightDigits(other.data() + remaining - 8));
    if (i >= 8 && otherReady && eightDigits(target.data() + i - 8)) {
      i -= 8;
      std::uint64_t values = 0;
      if (remaining > 0) {
        remaining -= 8;
        values = digitValues(other.data() + remaining);
      }
      carry = eightPositions(target.data() + i, values, carry);
      continue;
    }
    --i;
    carry = onePosition(target[i], remaining > 0 ? other[--remaining] : '0', carry);
  }
  return carry;
}

}  // namespace

void digitAddInPlace(Text& target, std::string_view addend) {
  if (target.empty()) return;
  if (fromTheRight<addEightDigits, addOneDigit>(target, addend) == 1)
    target[0] = static_cast<char>(code(target[0]) | OverflowMark);
}

void digitSubtractInPlace(Text& target, std::string_view subtrahend) {
  fromTheRight<subtractEightDigits, subtractOneDigit>(target, subtrahend);
}

DigitOrder digitCompare(std::string_view p, std::string_view q) {
  p.remove_prefix(std::min(p.find_first_not_of('0'), p.size()));
  q.remove_prefix(std::min(q.find_first_not_of('0'), q.size()));
  if (p.size() != q.size()) return p.size() < q.size() ? DigitOrder::Less : DigitOrder::Greater;
  const int order = p.compare(q);
  if (order == 0) return DigitOrder::Equal;
  return order < 0 ? DigitOrder::Less : DigitOrder::Greater;
}

Text digitSum(Text a, Text b) {
  if (a.size() < b.size()) std::swap(a, b);
  if (a.empty()) return a;
  digitAddInPlace(a, b);
  if (code(a[0]) > 100) {
    a[0] = static_cast<char>(code(a[0]) - OverflowMark);
    a.insert(a.begin(), '1');
  }
  return a;
}

Text digitDifference(Text a, Text b) {
  Text sign;
  if (digitCompare(b, a) == DigitOrder::Greater) {
    std::swap(a, b);
    sign = "-";
  }
  digitSubtractInPlace(a, b);
  a.erase(0, std::min(a.find_first_not_of('0'), a.size()));
  if (a.empty()) a = "0";
  a.insert(0, sign);
  return a;
}

Text piText(int n) {
  if (n <= 0) return {};
  return Text(PiText.substr(0, std::min<std::size_t>(static_cast<std::size_t>(n), PiText.size())));
}

namespace {

// |x| in positional notation from its 16 significant digits, rounded to nearest, trailing zeros
// of the fraction removed; always with a point, so that an integer keeps one after cleaning.
Text positionalText(double magnitude) {
  if (!std::isfinite(magnitude)) return ".";
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15e", magnitude);
  std::string_view scientific = buffer;
  std::size_t e = scientific.find('e');
  Text digits;
  digits += scientific[0];
  digits += scientific.substr(2, e - 2);
  int exponent = std::atoi(buffer + e + 1);
  Text text;
  if (exponent < 0) {
    text = "0." + Text(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else if (static_cast<std::size_t>(exponent) + 1 >= digits.size()) {
    text = digits + Text(static_cast<std::size_t>(exponent) + 1 - digits.size(), '0') + ".";
  } else {
    std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
    text = digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
  }
  std::size_t last = text.find_last_not_of('0');
  text.erase(last + 1);
  return text;
}

}  // namespace

Text floatToText(double x) {
  Text sign = x < 0 ? "-" : " ";
  return sign + scanNumberText(positionalText(std::fabs(x))).text;
}

}  // namespace formulon::bignum
