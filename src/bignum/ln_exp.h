#pragma once

#include "bignum/big_context.h"
#include "bignum/big_integer.h"
#include "bignum/real.h"
#include "platform/text.h"

namespace formulon::bignum {

// Whether an F1 press during a logarithm or exponential ends it. A long argument can keep them
// busy for a while, so the Ctrl+Enter commands let F1 end them.
enum class OnF1 { Ends, GoesOn };

// ln(value): the true value cut to two characters more than the cleaned argument has (at least
// 16), written without a zero before the point; "error" with a beep for zero, a negative number
// or a text without digits.
void bigLn(BigContext& context, const Text& value, Text& result, OnF1 onF1 = OnF1::Ends);
// e^value cut to as many characters as the cleaned argument has (at least 20); a value that
// would need more integer digits than fit, or too many zeros after the point, is written as a
// mantissa in 1..10, "E+" or "E-" and the decimal exponent.
void bigExp(BigContext& context, const Text& value, Text& result, OnF1 onF1 = OnF1::Ends);
// Both leave result unchanged when memory is short, and end with "'Calculation was interrupted"
// when F1 is pressed during them and onF1 is Ends.

// Whether e^v, written to length characters, is written as a mantissa and a power of ten: above
// e^150, or with more integer digits (or zeros after the point) than the length less five.
bool writtenWithExponent(double v, long length);

// e^t as mantissa * 10^exponent with the mantissa in 1..10, for the reductions of the
// exponential and the factorial. t must carry the bits the mantissa needs (its precision) plus
// its own binary exponent plus ExponentGuardBits, and lie within 4 units of its last place of the
// true exponent; the mantissa then meets the bound of an Approximation. False when t lies too
// near a multiple of ln 10 to tell the power of ten at this precision.
inline constexpr int ExponentGuardBits = 6;
bool mantissaOfPower(const Real& t, Real& mantissa, BigInteger& exponent);

// "E+" or "E-" and the digits of the decimal exponent (an integer text, "-" for a negative one).
Text exponentMark(const Text& exponent);

}  // namespace formulon::bignum
