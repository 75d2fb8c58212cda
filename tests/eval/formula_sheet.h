#pragma once

// The small sheet that hostile and random formulas are evaluated over, by the robustness tests
// and by the evaluator's fuzz target, and the state every such evaluation must leave.

#include <cmath>

#include "core/program_state.h"

namespace formulon::eval::testing {

// The lines the formulas may reach; each refers only to lines above it, so no formula can start
// a loop, and none grows the sheet (lastLine is at the end already) with a notice that is itself
// a formula.
inline void fillFormulaSheet(App& app) {
  auto& text = app.sheet.lineText;
  text[1] = "ff+1";
  text[2] =
      "u(f)+\x9C"
      "2";
  text[3] = "w2*x";
  text[4] = "j1+y:lbl";
  text[6] = "@*2:fn";
  text[12] = "(x+1)>x 0";
  text[20] =
      "\x9C"
      "13+$fn 3";
  app.state.lastLine = LastLineIndex;
}

// No NaN or infinity in the result, the registers or the line values, no line beyond its
// capacity, and the nesting undone.
inline bool leftSound(const App& app, double result, double x, double y) {
  auto finite = [](double v) { return std::isfinite(v); };
  const Registers& r = app.registers;
  if (!finite(result) || !finite(x) || !finite(y) || !finite(r.regZ) || !finite(r.regF))
    return false;
  for (double v : r.upperRegs)
    if (!finite(v)) return false;
  for (double v : app.sheet.lineValue)
    if (!finite(v)) return false;
  for (const Text& line : app.sheet.lineText)
    if (line.size() > LineCapacity) return false;
  return app.references.nestingDepth == 0;
}

}  // namespace formulon::eval::testing
