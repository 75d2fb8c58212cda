#pragma once

#include "platform/text.h"

namespace formulon::bignum::testing {

// The true values of the big-number functions as their answers show them, for arguments written
// as plain numbers: each computed with MPFR at more than twice the answer's precision plus a
// hundred digits, in the most direct way (the angle in radians straight into the sine, no
// reduction, no error bound), and cut by hand.
struct TrueText {
  Text text;
  // How many characters "9" or "0" follow the cut in the true value: a run of n means the value
  // lies within 10^-n units of the answer's last character of a cut boundary.
  int run = 0;
};

// Where a negative value's minus sign stands: in front of the answer's characters (as the signs
// of the reflections at 90 and 180 degrees do), or among them (a value that is negative on its
// own, a hair past a right angle, an arc, a logarithm).
enum class MinusSign { InFront, Counted };

// s, c or T of an angle in degrees: the answer has as many characters as the angle, at least 20.
TrueText trueTrig(char kind, const Text& angle, MinusSign sign = MinusSign::InFront);
// as, ac or at: four characters more than the argument has with a point, at least 21.
TrueText trueArc(char kind, const Text& value);
// ln: two characters more than the argument has with ".0" appended, at least 16.
TrueText trueLn(const Text& value);
// e^x: as many characters as the argument has with ".0" appended, at least 20; beyond e^150, or
// with more integer digits or zeros after the point than that less five, a mantissa and "E+" or
// "E-" with the power of ten.
TrueText trueExp(const Text& value);

}  // namespace formulon::bignum::testing
