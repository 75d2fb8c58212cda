#include "core/hooks.h"

#include "eval/evaluator.h"
#include "eval/functions.h"
#include "platform/aside.h"
#include "screen/events.h"
#include "screen/layout.h"
#include "screen/memory_check.h"
#include "screen/sheet_view.h"

namespace formulon {

namespace {

// The memory check of long calculations: the free bytes, after the memory-full screen when short.
double memoryCheck(App& app) {
  double free = 0;
  screen::checkMemory(app, free);
  return free;
}

void wireBigNumberHooks(App& app) {
  bignum::BigHooks& hooks = app.big.hooks;
  // Private x and y cells: a start value never disturbs the user's registers x and y.
  hooks.floatOfText = [&app](const Text& formula) {
    Text text = formula;
    double result = 0;
    double x = 0;
    double y = 0;
    eval::evaluateFormula(app, text, result, x, y);
    return result;
  };
  hooks.pollF1 = [&app] {
    app.events.f1Enabled = true;
    screen::serveCalculationEvents(app);
  };
  hooks.checkMemory = [&app] { return memoryCheck(app); };
  hooks.beep = [&app] { app.sound().beep(); };
  hooks.runAside = platform::runAside;
}

void wireEvaluatorHooks(App& app) {
  EvalHooks& hooks = app.evalHooks;
  hooks.serveEvents = [&app] { screen::serveCalculationEvents(app); };
  hooks.showProgress = [&app] {
    platform::TextScreen& screen = app.screen();
    const int row = screen.row();
    const int column = screen.column();
    screen::drawRegisterPanel(app);
    screen::drawSheet(app);
    screen.locate(row, column);
    screen.showCursor(true);
  };
  hooks.checkMemory = [&app] { return memoryCheck(app); };
  hooks.rebuildScreen = [&app] { screen::rebuildScreen(app); };
}

}  // namespace

void wireHooks(App& app) {
  wireBigNumberHooks(app);
  wireEvaluatorHooks(app);
  // On the sheet a note goes to the status line at once: it may come as a long search starts.
  app.showNote = [&app](std::string_view brief, std::string_view) {
    app.statusNote = std::string(brief);
    screen::drawStatusLine(app);
  };
}

}  // namespace formulon
