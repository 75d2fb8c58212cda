#pragma once

#include "bignum/big_context.h"
#include "bignum/decimal.h"

namespace formulon::bignum {

// The characters of piText: "3." and 297 decimals.
inline constexpr int PiTextLength = 299;

// The first n characters of pi: "3." and n - 2 decimals, truncated (the text of piText for
// n <= 299, and as long as asked beyond). Computed once and kept for every shorter request.
Decimal piDigits(BigContext& context, long n);

}  // namespace formulon::bignum
