/*
 * Text helpers and guarded calls to the context's hooks, where an unset hook is skipped.
 */
#include "bignum/function_steps.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace formulon::bignum {

Text firstChars(std::string_view text, int n) {
  if (n <= 0) return {};
  return Text(text.substr(0, static_cast<std::size_t>(n)));
}

// Clamped before the cast: -1 would otherwise become a huge unsigned length.
Text zeros(int count) {
  return Text(static_cast<std::size_t>(std::max(count, 0)), '0');
}

bool hasNonzeroDigit(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= '1' && c <= '9'; });
}

// strtod needs a terminating null, which a string_view does not promise, hence the copy.
double leadingValue(std::string_view text) {
  std::string copy(text);
  return std::strtod(copy.c_str(), nullptr);
}

// Polls before reading the flag, so a press recorded during the poll counts at once.
bool interruptedNow(BigContext& context) {
  if (context.hooks.pollF1) context.hooks.pollF1();
  return context.isInterrupted();
}

// Without the hook, memory never counts as short.
bool memoryShort(BigContext& context) {
  return context.hooks.checkMemory && context.hooks.checkMemory() < CalculationMemoryReserve;
}

void beep(BigContext& context) {
  if (context.hooks.beep) context.hooks.beep();
}

}  // namespace formulon::bignum
