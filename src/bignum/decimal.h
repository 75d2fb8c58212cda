#pragma once

#include <deque>
#include <string_view>
#include <utility>

#include "bignum/big_integer.h"
#include "platform/text.h"

namespace formulon::bignum {

struct BigContext;

// A number text of the engine held as a GMP integer, so that exact decimal steps cost
// arithmetic instead of decimal conversions. The text "-012.50" is held as: sign Minus,
// magnitude 1250, width 4 (its digit characters, leading zeros included), 2 decimals and a
// point. Every operation below gives exactly the text that bigCalc (or cutting the text) gives,
// leading zeros, negative zeros ("-0.00") and trailing points ("12.") included, so that a
// decision read from the first characters of a result is the one the engine's texts give.
struct Decimal {
  enum class Sign : unsigned char { Plus, Minus };

  BigInteger magnitude;  // below 10^width
  long width = 0;
  long decimals = 0;   // at most width
  bool point = false;  // always when decimals > 0; "12." has one without decimals
  Sign sign = Sign::Plus;
  bool error = false;  // the engine's "'ERROR" (a division by zero), which reads as zero

  bool negative() const { return sign == Sign::Minus; }
  bool isZero() const { return magnitude == 0; }
  bool positive() const { return !negative() && !isZero(); }
};

// Powers of ten, the latest few kept: the steps cut and align by the same powers over and over.
class PowersOfTen {
 public:
  // 10^count; the reference stays valid while fewer than Kept other powers are asked for.
  const BigInteger& operator()(long count);

 private:
  static constexpr std::size_t Kept = 16;
  std::deque<std::pair<long, BigInteger>> kept_;
};

// The number a clean text (cleanNumber's) holds as the engine reads it: from its last minus sign
// on.
Decimal decimalOf(std::string_view clean);
// The text itself.
Text textOf(const Decimal& x);
// Its length in characters.
long textLength(const Decimal& x);

// The engine's a + b, a - b, a * b and a / b (a zero divisor gives the error), for the texts a
// and b. An error reads as an empty text, that is zero. These and the text operations take the
// context for its powers of ten.
Decimal add(BigContext& context, const Decimal& a, const Decimal& b);
Decimal subtract(BigContext& context, const Decimal& a, const Decimal& b);
Decimal multiply(BigContext& context, const Decimal& a, const Decimal& b);
Decimal divide(BigContext& context, const Decimal& a, const Decimal& b);

// -1, 0 or 1 as x is below, equal to or above the number of the clean text value; "-0" equals 0.
int compare(BigContext& context, const Decimal& x, std::string_view value);

// The text operations below leave an error as it is.

// The first n characters of the text; nothing for n <= 0.
Decimal firstChars(BigContext& context, const Decimal& x, long n);
// The text up to its point, without it: the integer part with its sign.
Decimal integerPart(BigContext& context, const Decimal& x);
// "0" followed by the text from its point on: the fraction without its sign ("0" without a point).
Decimal fractionPart(BigContext& context, const Decimal& x);
// The 64-bit value of the number the first n characters of the text show, read as a plain
// number (as strtod reads them).
double leadingValueOf(BigContext& context, const Decimal& x, long n);

// 10^count.
BigInteger powerOfTen(long count);
// How many decimal digits n has; 0 for zero.
long digitCount(const BigInteger& n);

}  // namespace formulon::bignum
