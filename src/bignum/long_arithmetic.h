#pragma once

#include <cstddef>
#include <string_view>

#include "platform/text.h"

namespace formulon::bignum {

// The long multiplication, division and square root of the engine. Each returns exactly the text
// that the digit-by-digit method gives (multiplication by repeated addition, division by repeated
// subtraction, the root by subtracting successive odd numbers), leading zeros included, but
// computes it on GMP integers. Arguments are digit strings (only "0"-"9").

// The product text of repeated addition: a is added to an accumulator once per unit of each digit
// of b, from b's last digit to its first, and the accumulator's last digit moves to the tail after
// every digit of b.
Text productDigits(std::string_view a, std::string_view b);
// The same with the multiplier taken in chunks of at most chunkGroups groups of 16 digits, each
// multiplied on its own and added in. productDigits(a, b) uses the largest chunk the packing
// can hold (over 54 million digits); smaller chunks reach that path with short operands.
Text productDigits(std::string_view a, std::string_view b, std::size_t chunkGroups);

struct DivisionDigits {
  Text quotient;   // one digit per dividend digit from the divisor's length on; "0" if below it
  Text remainder;  // "0" when exact; otherwise it keeps the dividend digits brought down last
};

// Long division of dividend by a non-zero divisor written without leading zeros; the dividend is
// empty, all zeros, or written without leading zeros (what the engine's normalisation leaves).
DivisionDigits divideDigits(std::string_view dividend, std::string_view divisor);

// The root of the radicand followed by as many zeros as it has digits, taken two digits at a
// time: one digit per pair, so the root has as many digits as the radicand (at least one).
Text squareRootDigits(std::string_view radicand);

}  // namespace formulon::bignum
