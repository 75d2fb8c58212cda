#pragma once

// The small sheet that hostile and random formulas are evaluated over, by the robustness tests
// and by the evaluator's fuzz target, and the state every such evaluation must leave.

#include <cmath>

#include "cp437_text.h"
#include "state/app.h"

namespace formulon::eval::testing {

// The lines the formulas may reach; each refers only to lines above it, so no formula can start
// a loop, and none grows the sheet (lastLine is at the end already) with a notice that is itself
// a formula.
inline void fillFormulaSheet(App& app) {
  Sheet& sheet = app.sheet;
  sheet.line(1) = "ff+1";
  sheet.line(2) = formulon::testing::cp437Text("u(f)+£2");
  sheet.line(3) = "w2*x";
  sheet.line(4) = "j1+y:lbl";
  sheet.line(6) = "@*2:fn";
  sheet.line(12) = "(x+1)>x 0";
  sheet.line(20) = formulon::testing::cp437Text("£13+$fn 3");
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
  for (int i = 0; i < Sheet::Slots; ++i) {
    if (!finite(app.sheet.value(i)) || app.sheet.line(i).size() > LineCapacity) return false;
  }
  return app.references.nestingDepth == 0;
}

}  // namespace formulon::eval::testing
