#pragma once

#include "bignum/big_context.h"
#include "platform/text.h"

namespace formulon::bignum {

// Whether an F1 press during a logarithm or exponential ends it. A long argument can keep them
// busy for minutes, so the Ctrl+Enter commands let F1 end them; the factorial's Stirling sum and
// lnGamma, whose precision stays small, run to the end.
enum class OnF1 { Ends, GoesOn };

// ln(value) to as many characters as the argument is written with (at least 16); "error" for
// zero, a negative number or a text without digits. value is used as scratch.
void bigLn(BigContext& context, Text& value, Text& result, OnF1 onF1 = OnF1::Ends);
// e^value to as many characters as the argument is written with (at least 20), followed by the
// decimal exponent when the argument was reduced. value is used as scratch.
void bigExp(BigContext& context, Text& value, Text& result, OnF1 onF1 = OnF1::Ends);
// Both leave result unchanged when memory is short, and end with "'Calculation was interrupted"
// when F1 is pressed during them and onF1 is Ends.

}  // namespace formulon::bignum
