#pragma once

#include "bignum/big_context.h"
#include "platform/text.h"

namespace formulon::testing {

// The trigonometric functions and arcs as they were first written: every step one bigCalc call
// on texts, with pi to its 297 decimals and at most 38 terms of the cosine series. Their answers
// are right up to about 290 characters; the functions must give exactly the same texts there.
// Slow: keep arguments to a few hundred characters.

// The angle cache of these functions, as texts.
struct AngleTexts {
  Text lastAngle;
  Text lastAngleCos;
};

// The text cut after the given count of significant digits (the first non-zero digit and those
// after it).
Text keepSignificant(const Text& text, int count);

void referenceBigTrig(bignum::BigContext& context, AngleTexts& caches, const Text& angle, char kind,
                      Text& result, int mode);
void referenceCosShift(bignum::BigContext& context, Text& delta, Text& c, int precision);
void referenceBigArc(bignum::BigContext& context, AngleTexts& caches, char kind, const Text& value,
                     Text& result, int line);

}  // namespace formulon::testing
