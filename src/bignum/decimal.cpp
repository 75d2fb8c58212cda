#include "bignum/decimal.h"

#include "bignum/big_context.h"
#include "bignum/engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

namespace formulon::bignum {

namespace {

// A text as the engine reads it: cleaning drops the leading zeros of a number without a minus
// sign (".05" keeps the zero after its point), while "-00.5" keeps both zeros.
struct Operand {
  const BigInteger* magnitude;
  long width;
  long decimals;
  bool point;
  int sign;
};

const BigInteger Zero;

// Whether n has at most `digits` decimal digits, told from its bits where they suffice.
bool fitsIn(const BigInteger& n, long digits) {
  if (static_cast<double>(mpz_sizeinbase(n.get(), 2)) < static_cast<double>(digits) * 3.3219)
    return true;
  return digitCount(n) <= digits;
}

// The width left when cleaning drops the leading zeros of a number without a minus sign.
long cleanedWidth(const Decimal& x) {
  if (x.negative()) return x.width;
  return fitsIn(x.magnitude, x.decimals) ? x.decimals : digitCount(x.magnitude);
}

Operand read(const Decimal& x) {
  if (x.error) return {&Zero, 0, 0, false, +1};
  return {&x.magnitude, cleanedWidth(x), x.decimals, x.point, x.negative() ? -1 : +1};
}

long prefixLength(const Decimal& x) {
  return x.negative() ? 1 : 0;
}

// The engine's finishing: a point before the last `decimals` digits with at least one digit
// before it; no point at all without decimals.
Decimal finished(BigInteger magnitude, long width, long decimals, Decimal::Sign sign) {
  Decimal x;
  x.magnitude = std::move(magnitude);
  x.decimals = decimals;
  x.point = decimals > 0;
  x.width = x.point ? std::max(width, decimals + 1) : width;
  x.sign = sign;
  return x;
}

Decimal::Sign signOf(bool minus) {
  return minus ? Decimal::Sign::Minus : Decimal::Sign::Plus;
}

// The digits of x with `count` zeros appended.
BigInteger shifted(PowersOfTen& tens, const BigInteger& x, long count) {
  if (count <= 0) return x;
  return x * tens(count);
}

// The digits that stay when the last `count` are cut off.
BigInteger cut(PowersOfTen& tens, const BigInteger& x, long count) {
  if (count <= 0) return x;
  BigInteger result;
  mpz_tdiv_q(result.get(), x.get(), tens(count).get());
  return result;
}

// Rewrites + and - so that only magnitudes are added or subtracted, each test seeing the effect
// of the previous one.
void rewriteSigns(char& op, Operand& a, Operand& b) {
  if (op == '-' && b.sign < 0) {
    op = '+';
    b.sign = +1;
  }
  if (op == '+' && b.sign < 0) {
    op = '-';
    b.sign = +1;
  }
  if (op == '+' && a.sign < 0) {
    op = '-';
    a.sign = +1;
    std::swap(a, b);
  }
  if (op == '-' && a.sign < 0) op = '+';
}

// Digit strings of equal decimals: the one with fewer gets zeros appended.
struct Aligned {
  BigInteger a;
  BigInteger b;
  long widthA;
  long widthB;
  long decimals;
};

Aligned aligned(PowersOfTen& tens, const Operand& a, const Operand& b) {
  long decimals = std::max(a.decimals, b.decimals);
  return {shifted(tens, *a.magnitude, decimals - a.decimals),
          shifted(tens, *b.magnitude, decimals - b.decimals), a.width + decimals - a.decimals,
          b.width + decimals - b.decimals, decimals};
}

Decimal addOrSubtract(PowersOfTen& tens, const Decimal& x, const Decimal& y, char op) {
  Operand a = read(x);
  Operand b = read(y);
  rewriteSigns(op, a, b);
  bool minus = a.sign * b.sign < 0;
  Aligned digits = aligned(tens, a, b);
  if (op == '+') {
    // The sum keeps the width of the longer digit string, and one more on a final carry.
    BigInteger sum = digits.a + digits.b;
    long width = std::max({digits.widthA, digits.widthB, digitCount(sum)});
    return finished(std::move(sum), width, digits.decimals, signOf(minus));
  }
  // The difference loses its leading zeros; zero is the one digit "0".
  BigInteger difference = digits.a - digits.b;
  if (difference < 0) {
    minus = true;
    difference = -difference;
  }
  long width = std::max(digitCount(difference), 1L);
  return finished(std::move(difference), width, digits.decimals, signOf(minus));
}

}  // namespace

long digitCount(const BigInteger& n) {
  if (n == 0) return 0;
  long binaryExponent = 0;
  double mantissa = mpz_get_d_2exp(&binaryExponent, n.get());
  double logarithm = std::log10(mantissa) + static_cast<double>(binaryExponent) * std::log10(2.0);
  double below = std::floor(logarithm);
  // Far enough from a power of ten, the estimate decides; near one, the power does.
  constexpr double Margin = 1e-6;
  if (logarithm - below > Margin && below + 1 - logarithm > Margin)
    return static_cast<long>(below) + 1;
  long nearest = std::lround(logarithm);
  return n < powerOfTen(nearest) ? nearest : nearest + 1;
}

BigInteger powerOfTen(long count) {
  BigInteger power;
  mpz_ui_pow_ui(power.get(), 10, static_cast<unsigned long>(std::max(count, 0L)));
  return power;
}

Decimal decimalOf(std::string_view clean) {
  Decimal x;
  std::size_t minus = clean.rfind('-');
  if (minus != std::string_view::npos) {
    clean.remove_prefix(minus + 1);
    x.sign = Decimal::Sign::Minus;
  }
  Text digits;
  digits.reserve(clean.size());
  for (char c : clean) {
    if (c == '.') {
      x.point = true;
    } else {
      digits += c;
      if (x.point) ++x.decimals;
    }
  }
  x.width = static_cast<long>(digits.size());
  std::size_t first = std::min(digits.find_first_not_of('0'), digits.size());
  x.magnitude.assign(std::string_view(digits).substr(first));
  return x;
}

Text textOf(const Decimal& x) {
  if (x.error) return Text(ErrorText);
  Text digits = x.magnitude.text(ZeroText::Empty);
  assert(static_cast<long>(digits.size()) <= x.width);
  Text text;
  text.reserve(static_cast<std::size_t>(textLength(x)));
  if (x.sign == Decimal::Sign::Minus) text += '-';
  text.append(static_cast<std::size_t>(x.width) - digits.size(), '0');
  text += digits;
  if (x.point) text.insert(text.size() - static_cast<std::size_t>(x.decimals), 1, '.');
  return text;
}

long textLength(const Decimal& x) {
  if (x.error) return static_cast<long>(ErrorText.size());
  return prefixLength(x) + x.width + (x.point ? 1 : 0);
}

const BigInteger& PowersOfTen::operator()(long count) {
  for (const auto& [exponent, power] : kept_) {
    if (exponent == count) return power;
  }
  if (kept_.size() == Kept) kept_.pop_front();
  kept_.emplace_back(count, powerOfTen(count));
  return kept_.back().second;
}

Decimal add(BigContext& context, const Decimal& a, const Decimal& b) {
  return addOrSubtract(context.caches.tens, a, b, '+');
}

Decimal subtract(BigContext& context, const Decimal& a, const Decimal& b) {
  return addOrSubtract(context.caches.tens, a, b, '-');
}

// The product text of repeated addition keeps the accumulator as wide as the widest addend:
// max(its digits, digits of b, width of a + width of b - 1 - leading zeros of b); a multiplier
// of zeros leaves one zero per digit of b.
Decimal multiply(BigContext&, const Decimal& x, const Decimal& y) {
  Operand a = read(x);
  Operand b = read(y);
  Decimal::Sign sign = signOf(a.sign * b.sign < 0);
  long decimals = a.decimals + b.decimals;
  long multiplierZeros = b.width - digitCount(*b.magnitude);
  if (multiplierZeros == b.width) return finished(BigInteger(), b.width, decimals, sign);
  BigInteger product = *a.magnitude * *b.magnitude;
  long width = std::max(digitCount(product), b.width);
  if (a.width + b.width > multiplierZeros + 1)
    width = std::max(width, a.width + b.width - 1 - multiplierZeros);
  return finished(std::move(product), width, decimals, sign);
}

// Truncated to the decimals of the dividend; the divisor's decimals are absorbed by zeros
// appended to the dividend.
Decimal divide(BigContext& context, const Decimal& x, const Decimal& y) {
  Operand a = read(x);
  Operand b = read(y);
  if (*b.magnitude == 0) {
    Decimal error;
    error.error = true;
    return error;
  }
  BigInteger quotient = shifted(context.caches.tens, *a.magnitude, b.point ? b.decimals : 0);
  mpz_tdiv_q(quotient.get(), quotient.get(), b.magnitude->get_mpz_t());
  long width = std::max(digitCount(quotient), 1L);
  return finished(std::move(quotient), width, a.decimals, signOf(a.sign * b.sign < 0));
}

int compare(BigContext& context, const Decimal& x, std::string_view value) {
  // A difference of zero can carry a minus sign ("-0").
  const Decimal difference = subtract(context, x, decimalOf(value));
  return difference.isZero() ? 0 : difference.negative() ? -1 : 1;
}

Decimal firstChars(BigContext& context, const Decimal& x, long n) {
  if (x.error || n >= textLength(x)) return x;
  Decimal kept;
  long prefix = prefixLength(x);
  // The sign alone.
  if (n <= prefix) {
    if (n == prefix) kept.sign = x.sign;
    return kept;
  }
  kept.sign = x.sign;
  long room = n - prefix;
  long integerDigits = x.width - x.decimals;
  if (room <= integerDigits) {
    kept.magnitude = cut(context.caches.tens, x.magnitude, x.width - room);
    kept.width = room;
    return kept;
  }
  long decimals = room - integerDigits - 1;
  kept.magnitude = cut(context.caches.tens, x.magnitude, x.decimals - decimals);
  kept.width = integerDigits + decimals;
  kept.decimals = decimals;
  kept.point = true;
  return kept;
}

Decimal integerPart(BigContext& context, const Decimal& x) {
  if (x.error || !x.point) return x;
  Decimal integer;
  integer.magnitude = cut(context.caches.tens, x.magnitude, x.decimals);
  integer.width = x.width - x.decimals;
  integer.sign = x.sign;
  return integer;
}

Decimal fractionPart(BigContext& context, const Decimal& x) {
  Decimal fraction;
  fraction.width = 1;
  if (x.error || !x.point) return fraction;
  mpz_tdiv_r(fraction.magnitude.get(), x.magnitude.get(), context.caches.tens(x.decimals).get());
  fraction.width += x.decimals;
  fraction.decimals = x.decimals;
  fraction.point = true;
  return fraction;
}

double leadingValueOf(BigContext& context, const Decimal& x, long n) {
  Text text = textOf(firstChars(context, x, n));
  return std::strtod(text.substr(0, static_cast<std::size_t>(std::max(n, 0L))).c_str(), nullptr);
}

}  // namespace formulon::bignum
