#pragma once

#include <string_view>

#include "bignum/big_context.h"
#include "platform/text.h"

namespace formulon::bignum {

// The small steps the big-number functions are written in. Every step of arithmetic is one
// bigCalc call with point ".", so the texts in between are exactly the engine's.

// Below this many free bytes of text memory a long calculation gives up or drops its caches.
inline constexpr double LowMemoryBytes = 6000;

// a op b by bigCalc; the remainder text is not wanted.
Text calc(BigContext& context, const Text& a, char op, const Text& b);
inline Text add(BigContext& context, const Text& a, const Text& b) {
  return calc(context, a, '+', b);
}
inline Text subtract(BigContext& context, const Text& a, const Text& b) {
  return calc(context, a, '-', b);
}
inline Text multiply(BigContext& context, const Text& a, const Text& b) {
  return calc(context, a, '*', b);
}
inline Text divide(BigContext& context, const Text& a, const Text& b) {
  return calc(context, a, '/', b);
}
// The square root of b; the engine's first operand of "q" is not used.
inline Text squareRoot(BigContext& context, const Text& b) {
  return calc(context, "", 'q', b);
}

// The first n characters of text: all of it when it is shorter, nothing for n <= 0.
Text firstChars(std::string_view text, int n);
// count zeros (none for count <= 0).
Text zeros(int count);
// n written in decimal, with "-" when negative.
Text integerText(long long n);
// Whether the text holds a digit other than "0" (a number text that is not zero).
bool hasNonzeroDigit(std::string_view text);
// The decimal exponent of the first significant digit of a number text: 2 for 123.4, -3 for
// 0.00123; a text without one gives a very small exponent.
long long leadingExponent(std::string_view text);
// 1-based position of the first c in text, 0 when there is none.
int charPosition(std::string_view text, char c);

// The value of the number at the start of a clean number text, read as a plain number.
double leadingValue(std::string_view text);
// The 64-bit value of a formula text from the evaluator. The evaluator gives up at once while the
// interrupted flag is set, so the flag is held back during the call and given back after it: a
// start value stays right after an F1 press, which the caller notices at its own next test.
double formulaValue(BigContext& context, const Text& formula);
// The 64-bit value of a number text as the formula evaluator reads "x=" followed by it.
double evaluatedValue(BigContext& context, const Text& number);

// A polling point for F1 between the steps of a long calculation; true once it was pressed.
bool interruptedNow(BigContext& context);

// Runs the memory check; true when less than LowMemoryBytes are free.
bool memoryShort(BigContext& context);
void beep(BigContext& context);

}  // namespace formulon::bignum
