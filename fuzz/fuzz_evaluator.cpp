// Evaluates arbitrary formula texts over a small sheet. The evaluation must never read or write
// outside its text, its stacks or the sheet, and no value it leaves may be NaN or infinite.
// The sheet's lines refer only to lines above them, so no input can start an endless loop.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/hooks.h"
#include "eval/evaluator.h"
#include "platform/headless.h"
#include "state/app.h"
// The sheet and the check are those of the robustness tests.
#include "../tests/eval/formula_sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  formulon::platform::HeadlessPlatform headless;
  formulon::App app(headless.platform);
  formulon::wireHooks(app);
  formulon::eval::testing::fillFormulaSheet(app);
  // The first byte chooses the name extension and the cursor line.
  app.state.extMode = static_cast<std::int16_t>(data[0] % 3);
  app.state.currentLine = static_cast<std::int16_t>((data[0] >> 2) % 4);
  formulon::Text formula(reinterpret_cast<const char*>(data + 1), size - 1);
  double result = 0;
  double x = 3;
  double y = -2;
  formulon::eval::evaluateFormula(app, formula, result, x, y);
  if (!formulon::eval::testing::leftSound(app, result, x, y)) std::abort();
  return 0;
}
