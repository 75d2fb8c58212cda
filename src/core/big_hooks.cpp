/*
 * Fills the callbacks through which the big-number engine reaches the evaluator, the event
 * handling, the memory check, the sound and the sheet. The lambdas hold app by reference, so the
 * App must outlive its hooks and stay at the same address.
 */
#include "core/big_hooks.h"

#include "eval/evaluator.h"
#include "eval/functions.h"
#include "screen/colours.h"
#include "screen/layout.h"
#include "screen/memory_check.h"
#include "screen/sheet_view.h"

namespace formulon {

void wireBigNumberHooks(App& app) {
  bignum::BigHooks& hooks = app.big.hooks;
  // Private x and y cells: a start value never disturbs the user's registers x and y.
  hooks.floatOfText = [&app](const Text& formula) {
    // The evaluation runs on a copy, so the caller's text stays as it was.
    Text text = formula;
    double result = 0;
    double x = 0;
    double y = 0;
    eval::evaluateFormula(app, text, result, x, y);
    return result;
  };
  hooks.floatFactorial = [&app](double value) {
    double result = 0;
    double exponent = 0;
    eval::factorial(app, value, 1, 10, result, exponent);
    return result;
  };
  hooks.pollF1 = [&app] {
    app.events.f1Enabled = true;
    screen::serveEvents(app);
  };
  hooks.checkMemory = [&app] {
    double free = 0;
    screen::checkMemory(app, free);
    return free;
  };
  hooks.beep = [&app] { app.sound().beep(); };
  hooks.showProgress = [&app](int line, const Text& text, int cursorColumn) {
    // An index outside the sheet stores no text, but the cursor still moves and both redraws still
    // run.
    if (line >= 0 && line < SheetSlots) app.sheet.lineText[static_cast<std::size_t>(line)] = text;
    app.state.cursorColumn = static_cast<std::int16_t>(cursorColumn);
    screen::drawStatusLine(app);
    screen::drawSheet(app);
  };
}

}  // namespace formulon
