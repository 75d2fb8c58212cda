#pragma once

#include "bignum/big_context.h"
#include "platform/text.h"

namespace formulon::bignum {

// ln(value) to as many characters as the argument is written with (at least 16); "error" for
// zero, a negative number or a text without digits. value is used as scratch.
void bigLn(BigContext& context, Text& value, Text& result);
// e^value to as many characters as the argument is written with (at least 20), followed by the
// decimal exponent when the argument was reduced. value is used as scratch.
void bigExp(BigContext& context, Text& value, Text& result);

}  // namespace formulon::bignum
