// The big-number engine on any bytes: the first byte picks the operator, the rest up to the
// first newline is the first operand, the text after it the second. Short operands are checked
// against the literal digit-by-digit algorithms; every result must have the engine's shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bignum/engine.h"
// The reference algorithms are the tests' fixture; the fuzz build has no tests folder of its own.
#include "../tests/bignum/reference_algorithms.cpp"

namespace {

using formulon::Text;

constexpr std::string_view Operators = "+-*/qkx";
constexpr std::size_t ReferenceLength = 80;

bool digitsOnly(std::string_view text) {
  return text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "'ERROR", or a sign text ("", "-", "i*") and digits with at most one point between digits.
bool wellFormedResult(std::string_view text) {
  if (text == "'ERROR") return true;
  if (text.substr(0, 2) == "i*")
    text.remove_prefix(2);
  else if (text.substr(0, 1) == "-")
    text.remove_prefix(1);
  std::size_t point = text.find('.');
  if (point == std::string_view::npos) return digitsOnly(text);
  return point > 0 && digitsOnly(text.substr(0, point)) && digitsOnly(text.substr(point + 1));
}

bool wellFormedRemainder(std::string_view text) {
  return text.empty() ||
         (text.size() > 2 && text.substr(0, 2) == " :" && digitsOnly(text.substr(2)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  char op = Operators[data[0] % Operators.size()];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::size_t newline = rest.find('\n');
  Text a(rest.substr(0, newline));
  Text b(newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1));

  formulon::bignum::BigContext context = formulon::testing::referenceContext();
  Text result;
  Text remainder;
  formulon::bignum::bigCalc(context, a, op, b, ".", result, remainder);
  if (!wellFormedResult(result) || !wellFormedRemainder(remainder)) std::abort();

  if (a.size() <= ReferenceLength && b.size() <= ReferenceLength) {
    Text expected;
    Text expectedRemainder;
    formulon::testing::referenceBigCalc(context, a, op, b, ".", expected, expectedRemainder);
    if (result != expected || remainder != expectedRemainder) std::abort();
  }
  return 0;
}
