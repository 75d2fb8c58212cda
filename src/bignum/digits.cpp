#include "bignum/digits.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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
enum class CleanClass : unsigned char { Drop, Keep, Zero, Point, Stop };

constexpr std::array<CleanClass, 256> CleanClasses = [] {
  std::array<CleanClass, 256> classes{};
  for (char c = '1'; c <= '9'; ++c) classes[static_cast<unsigned char>(c)] = CleanClass::Keep;
  classes['-'] = CleanClass::Keep;
  classes['0'] = CleanClass::Zero;
  classes['.'] = CleanClass::Point;
  classes[','] = CleanClass::Point;
  classes[':'] = CleanClass::Stop;
  classes['\''] = CleanClass::Stop;
  return classes;
}();

CleanClass cleanClass(char c) {
  return CleanClasses[static_cast<unsigned char>(c)];
}

bool kept(char c) {
  CleanClass kind = cleanClass(c);
  return kind == CleanClass::Keep || kind == CleanClass::Zero;
}

// Runs of digits and minus signs are copied whole: operands can be millions of digits long.
Text cleanDigits(std::string_view text) {
  Text clean;
  clean.reserve(text.size());
  bool pointSeen = false;
  std::size_t i = 0;
  while (i < text.size()) {
    CleanClass kind = cleanClass(text[i]);
    if (kind == CleanClass::Stop) break;
    if (kind == CleanClass::Keep || (kind == CleanClass::Zero && !clean.empty())) {
      std::size_t end = i + 1;
      while (end < text.size() && kept(text[end])) ++end;
      clean.append(text, i, end - i);
      i = end;
      continue;
    }
    if (kind == CleanClass::Point && !pointSeen) clean += '.';
    if (kind == CleanClass::Point) pointSeen = true;
    ++i;
  }
  return clean;
}

}  // namespace

Text cleanNumber(BigContext& context, std::string_view text) {
  if (context.hooks.pollF1) context.hooks.pollF1();
  return cleanDigits(text);
}

void digitAddInPlace(Text& target, std::string_view addend) {
  if (target.empty()) return;
  int carry = 0;
  std::size_t remaining = addend.size();
  for (std::size_t i = target.size(); i-- > 0;) {
    int value = code(target[i]) + carry;
    if (remaining > 0) value += code(addend[--remaining]) - '0';
    carry = 0;
    if (value >= '9' + 1) {
      carry = 1;
      value -= 10;
    }
    target[i] = static_cast<char>(value);
  }
  if (carry == 1) target[0] = static_cast<char>(code(target[0]) | OverflowMark);
}

void digitSubtractInPlace(Text& target, std::string_view subtrahend) {
  int borrow = 0;
  std::size_t remaining = subtrahend.size();
  for (std::size_t i = target.size(); i-- > 0;) {
    int taken = (remaining > 0 ? code(subtrahend[--remaining]) : '0') + borrow;
    int value = code(target[i]);
    borrow = 0;
    if (value < taken) {
      borrow = 1;
      value += 10;
    }
    target[i] = static_cast<char>(value - taken + '0');
  }
}

int digitCompareCode(std::string_view a, std::string_view b) {
  a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
  b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
  if (a.size() != b.size()) return a.size() < b.size() ? 0 : 1;
  int order = a.compare(b);
  if (order == 0) return 2;
  return order < 0 ? 0 : 1;
}

int digitCompare(std::string_view p, std::string_view q) {
  return digitCompareCode(p, q) - 1;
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
  if (digitCompare(b, a) == 0) {
    std::swap(a, b);
    sign = "-";
  }
  digitSubtractInPlace(a, b);
  a.erase(0, std::min(a.find_first_not_of('0'), a.size()));
  if (a.empty()) a = "0";
  return sign + a;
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
  return sign + cleanDigits(positionalText(std::fabs(x)));
}

}  // namespace formulon::bignum
