#pragma once

#include <cstddef>
#include <string_view>

#include "bignum/big_context.h"
#include "platform/text.h"

namespace formulon::bignum {

// Three text forms travel through the big-number code:
// - a number text: anything a user typed ("= 1 234,5", "-0.5 'comment");
// - a clean number: only "0"-"9", "-" and at most one ".", no leading "0" ("1234.5");
// - a digit string: unsigned digits, most significant first, no sign or point; "" is zero.

// Keeps digits, "-" and the first "." or "," (as "."); stops at ":" or "'"; drops a "0" until
// some other character has been taken. Every call is a polling point for F1.
Text cleanNumber(BigContext& context, std::string_view text);
// A clean number and where its last "-" and its "." stand in it (npos when it has none), noted
// while cleaning so that the engine need not search the text again: "1.5-2.5" cleans to
// "1.5-25" with the "-" at 3 and the "." at 1.
struct ScannedNumber {
  Text text;
  std::size_t lastMinus = Text::npos;
  std::size_t point = Text::npos;
};
// cleanNumber with the positions; the same polling point.
ScannedNumber scanNumber(BigContext& context, std::string_view text);

// target := target + addend over the length of target; a final carry sets bit 7 of the first
// character (the overflow mark, read only by digitSum).
void digitAddInPlace(Text& target, std::string_view addend);
// target := target - subtrahend over the length of target; requires target >= subtrahend.
void digitSubtractInPlace(Text& target, std::string_view subtrahend);
// How the value of one digit string stands to another's, leading zeros ignored.
enum class DigitOrder { Less, Greater, Equal };
DigitOrder digitCompare(std::string_view p, std::string_view q);
// a + b; the leading zeros of the longer operand stay.
Text digitSum(Text a, Text b);
// a - b as "-" or "" followed by digits without leading zeros; "0" for zero.
Text digitDifference(Text a, Text b);

// The first n characters of "3." and 297 digits of pi.
Text piText(int n);
// A sign character ("-" or a blank) followed by the clean form of |x| in positional notation.
Text floatToText(double x);

}  // namespace formulon::bignum
