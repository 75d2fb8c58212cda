#pragma once

#include <string_view>

#include "bignum/big_context.h"
#include "platform/text.h"

namespace formulon::bignum {

// The small steps the big-number functions share: texts, the F1 poll, the memory check, beeps.

// The answer of a function that F1 stopped.
inline const Text CalculationInterrupted = "'Calculation was interrupted";

// The first n characters of text: all of it when it is shorter, nothing for n <= 0.
Text firstChars(std::string_view text, int n);
// count zeros (none for count <= 0).
Text zeros(int count);
// Whether the text holds a digit other than "0" (a number text that is not zero).
bool hasNonzeroDigit(std::string_view text);
// The value of the number at the start of a clean number text, read as a plain number.
double leadingValue(std::string_view text);

// A polling point for F1 between the steps of a long calculation; true once it was pressed.
bool interruptedNow(BigContext& context);

// Notices an F1 press during one calculation: the interrupted flag set after it began, where F1
// ends the calculation.
class F1Watch {
 public:
  F1Watch(BigContext& context, bool ends)
      : context_(context), watching_(ends && !context.isInterrupted()) {}
  bool pressed() const { return watching_ && context_.isInterrupted(); }
  // A polling point, then pressed().
  bool pressedNow() {
    interruptedNow(context_);
    return pressed();
  }

 private:
  BigContext& context_;
  bool watching_;
};

// Runs the memory check; true when less than CalculationMemoryReserve bytes are free.
bool memoryShort(BigContext& context);
void beep(BigContext& context);

}  // namespace formulon::bignum
