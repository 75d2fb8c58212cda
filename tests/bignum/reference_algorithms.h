#pragma once

#include <string_view>

#include "bignum/big_context.h"
#include "platform/text.h"

namespace formulon::testing {

// The engine written the slow, literal way: multiplication by repeated addition with digitSum,
// division by repeated subtraction, the square root by subtracting successive odd numbers, every
// step on digit characters. Same arguments and results as bignum::bigCalc; the engine must give
// exactly the same texts. Quadratic or worse: keep operands to a few hundred digits.
void referenceBigCalc(bignum::BigContext& context, const Text& a, char op, const Text& b,
                      std::string_view point, Text& result, Text& remainderText);

// What the formula evaluator gives for "k" followed by a number literal: the literal read digit
// by digit (value * 10 + d before the point, + d / 10^k for the k-th digit after it), then the
// cube root as e^(ln|t| / 3), stored as the evaluator stores results (zero as 1e-99). Stands in
// for the evaluator where a test needs no App.
double cubeRootOfFormula(const Text& formula);

// A context whose floatOfText is cubeRootOfFormula and which polls nothing.
bignum::BigContext referenceContext();

}  // namespace formulon::testing
