#pragma once

#include "bignum/big_context.h"
#include "platform/text.h"

namespace formulon::bignum {

// Sine ("s"), cosine ("c") or tangent ("T") of an angle in degrees, to about as many characters
// as the angle is written with (at least 20). mode >= 2 continues from the angle cache.
void bigTrig(BigContext& context, const Text& angle, char kind, Text& result, int mode);
// Replaces c, the cosine of a base angle in 0..90 degrees, by the cosine of base + delta.
void cosShift(BigContext& context, Text& delta, Text& c, int precision);
// Arc sine ("s"), arc cosine ("c") or arc tangent ("t") in degrees; the sheet line with index
// line shows the progress.
void bigArc(BigContext& context, char kind, const Text& value, Text& result, int line);

}  // namespace formulon::bignum
