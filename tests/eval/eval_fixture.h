#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cp437_text.h"
#include "eval/evaluator.h"
#include "headless_app.h"

namespace formulon::eval::testing {

using Sounds = std::vector<std::string>;
// Formulas are written as the screen shows them (£2+£3) and read in code page 437.
using formulon::testing::cp437;
using formulon::testing::cp437Text;

// A fresh program with every register empty, as after start-up, and x, y as the cells of the
// line being evaluated. Its hooks are left empty: the evaluator serves no key and draws nothing
// during a long chain (tests/core/hooks_test.cpp tries it wired as the program wires it).
struct EvalFixture {
  EvalFixture() {
    std::fill(app().registers.upperRegs.begin(), app().registers.upperRegs.end(), EmptyValue);
  }

  App& app() { return test.app; }
  double& reg(char c) { return app().registers.upperRegs[static_cast<std::size_t>(c - 64)]; }

  // Evaluates text with x and y; returns the result (0 before, as in a fresh line).
  double evaluate(Text& text) {
    double result = 0;
    evaluateFormula(app(), text, result, x, y);
    return result;
  }
  double evaluate(const std::string& formula) {
    Text text = toText(formula);
    return evaluate(text);
  }
  const Sounds& sounds() const { return test.sounds(); }

  formulon::testing::HeadlessApp test;
  double x = EmptyValue;
  double y = EmptyValue;
};

// piece written count times over: the long and hostile texts of the tests.
inline std::string repeat(const std::string& piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

// Values of transcendental functions are compared to 13 significant digits; everything else the
// evaluator computes exactly is compared exactly.
inline bool closeTo(double actual, double expected) {
  if (actual == expected) return true;
  return std::fabs(actual - expected) <= 1e-13 * std::max(std::fabs(expected), 1e-300);
}

}  // namespace formulon::eval::testing
