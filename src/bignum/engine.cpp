#include "bignum/engine.h"
namespace formulon::bignum {
void bigCalc(BigContext&, const Text&, char, const Text&, std::string_view, Text& result, Text& remainderText) { result.clear(); remainderText.clear(); }  // placeholder until built
}
