/*
 * Wraps the engine, the evaluator and the optional hooks in small calls for longer calculations.
 * Arithmetic goes through calc to bigCalc, and a number's value from evaluatedValue through
 * formulaValue to the floatOfText hook. An unset hook is passed over: the value is then 0, and
 * memory counts as sufficient.
 */
#include "bignum/function_steps.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "bignum/engine.h"

namespace formulon::bignum {

Text calc(BigContext& context, const Text& a, char op, const Text& b) {
  Text result;
  Text remainderText;
  bigCalc(context, a, op, b, ".", result, remainderText);
  return result;
}

Text firstChars(std::string_view text, int n) {
  if (n <= 0) return {};
  return Text(text.substr(0, static_cast<std::size_t>(n)));
}

Text zeros(int count) {
  return Text(static_cast<std::size_t>(std::max(count, 0)), '0');
}

Text integerText(long long n) {
  return toText(std::to_string(n));
}

bool hasNonzeroDigit(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= '1' && c <= '9'; });
}

long long leadingExponent(std::string_view text) {
  std::size_t first = text.find_first_of("123456789");
  if (first == std::string_view::npos) return -(1LL << 40);
  std::size_t point = text.find('.');
  if (point == std::string_view::npos) point = text.size();
  long long distance = static_cast<long long>(point) - static_cast<long long>(first);
  // Left of the point, one less than the distance: 123.4 has point 3 and first 0, giving 2. Right
  // of it, the distance itself: 0.00123 has 1 and 4, giving -3.
  return first < point ? distance - 1 : distance;
}

int charPosition(std::string_view text, char c) {
  std::size_t at = text.find(c);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

double leadingValue(std::string_view text) {
  // strtod needs a closing NUL, which a string_view need not have.
  std::string copy(text);
  return std::strtod(copy.c_str(), nullptr);
}

double formulaValue(BigContext& context, const Text& formula) {
  if (!context.hooks.floatOfText) return 0;
  bool interrupted = context.isInterrupted();
  context.clearInterrupted();
  double value = context.hooks.floatOfText(formula);
  // Written only if the flag was set before the call, so an interruption recorded during it is
  // kept too.
  if (interrupted) *context.interrupted = 1;
  return value;
}

double evaluatedValue(BigContext& context, const Text& number) {
  return formulaValue(context, "x=" + number);
}

bool interruptedNow(BigContext& context) {
  if (context.hooks.pollF1) context.hooks.pollF1();
  return context.isInterrupted();
}

bool memoryShort(BigContext& context) {
  return context.hooks.checkMemory && context.hooks.checkMemory() < LowMemoryBytes;
}

void beep(BigContext& context) {
  if (context.hooks.beep) context.hooks.beep();
}

}  // namespace formulon::bignum
