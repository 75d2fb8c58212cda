// Evaluates arbitrary formula texts over a small sheet. The evaluation must never read or write
// outside its text, its stacks or the sheet, and no value it leaves may be NaN or infinite.
// The sheet's lines refer only to lines above them, so no input can start an endless loop.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/big_hooks.h"
#include "core/program_state.h"
#include "eval/evaluator.h"
#include "platform/headless.h"

namespace {

void fillSheet(formulon::App& app) {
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
  // At the end already, so that no store grows the sheet with a notice that is a formula.
  app.state.lastLine = formulon::LastLineIndex;
}

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  formulon::platform::HeadlessPlatform headless;
  formulon::App app(headless.platform);
  formulon::wireBigNumberHooks(app);
  fillSheet(app);
  // The first byte chooses the name extension and the cursor line.
  app.state.extMode = static_cast<std::int16_t>(data[0] % 3);
  app.state.currentLine = static_cast<std::int16_t>((data[0] >> 2) % 4);
  formulon::Text formula(reinterpret_cast<const char*>(data + 1), size - 1);
  double result = 0;
  double x = 3;
  double y = -2;
  formulon::eval::evaluateFormula(app, formula, result, x, y);
  const formulon::Registers& r = app.registers;
  check(std::isfinite(result) && std::isfinite(x) && std::isfinite(y));
  check(std::isfinite(r.regZ) && std::isfinite(r.regF));
  for (double v : r.upperRegs) check(std::isfinite(v));
  for (double v : app.sheet.lineValue) check(std::isfinite(v));
  for (const formulon::Text& line : app.sheet.lineText)
    check(line.size() <= formulon::LineCapacity);
  check(app.references.nestingDepth == 0);
  return 0;
}
