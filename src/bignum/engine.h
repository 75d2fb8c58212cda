#pragma once

#include <string_view>

#include "bignum/big_context.h"
#include "platform/text.h"

namespace formulon::bignum {

// The result of a division by zero, which a later step reads as zero.
inline constexpr std::string_view ErrorText = "'ERROR";

// The one arithmetic entry of the big-number subsystem: a op b for op "+", "-", "*", "/", and
// the square root ("q") or cube root ("k") of b. The decimals the operands are written with
// decide the decimals of the result. remainderText is "" except after a division of two
// integers, where it is " :" and the remainder. A zero divisor, and an operator other than these
// six, give the result ErrorText. point is the text placed as the result's decimal point (every
// caller passes "."); a "." or "," in an operand is always read as its point. Re-entrant; result
// and remainderText may be the same strings as a or b.
void bigCalc(BigContext& context, const Text& a, char op, const Text& b, std::string_view point,
             Text& result, Text& remainderText);

}  // namespace formulon::bignum
