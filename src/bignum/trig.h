#pragma once

#include "bignum/big_context.h"
#include "platform/text.h"

namespace formulon::bignum {

// Sine ("s"), cosine ("c") or tangent ("T") of an angle in degrees: the true value cut to as
// many characters as the angle is written with (at least 20), or "'Counting interrupted".
void bigTrig(BigContext& context, const Text& angle, char kind, Text& result);
// Arc sine ("s"), arc cosine ("c") or arc tangent ("t") in degrees, cut to four characters more
// than the argument has (at least 21); or a message.
void bigArc(BigContext& context, char kind, const Text& value, Text& result);

}  // namespace formulon::bignum
