#include "core/recalculation.h"

#include <algorithm>
#include <string>

#include "core/edit_history.h"
#include "eval/evaluator.h"
#include "screen/events.h"
#include "screen/layout.h"
#include "screen/sheet_view.h"

namespace formulon {

namespace {

bool isCommentLine(std::string_view text) {
  return text.empty() || text.front() == '\'';
}

// Enter on the line, as far as the evaluation goes: the line after it comes next, as the
// cursor would go there (a notice inserted at the line moves the line itself down to it).
int evaluateAsEnter(App& app, int line) {
  ProgramState& state = app.state;
  state.interrupted = 0;  // as after the key of each Enter
  state.currentLine = static_cast<std::int16_t>(line);
  const eval::Completion completion = eval::evaluateFormula(
      app, app.sheet.line(line), app.sheet.value(line), app.registers.regX, app.registers.regY);
  if (completion == eval::Completion::LabelJump) return line + 1;
  return state.currentLine + 1;
}

// A polling point between two lines; true once F1 has been pressed since the start.
bool helpPressed(App& app, std::uint64_t helpPagesBefore) {
  app.events.f1Enabled = true;
  app.events.f2Enabled = true;
  screen::serveEvents(app);
  return app.helpPagesShown != helpPagesBefore;
}

std::string lineCount(int count) {
  return std::to_string(count) + (count == 1 ? " line" : " lines");
}

// The status line names the line being evaluated, also while a loop on it runs.
void showLine(App& app, int line) {
  app.statusNote = " Recalculating: line " + std::to_string(line + 1) + " of " +
                   std::to_string(app.state.lastLine + 1) + "    F1 stops";
  screen::drawStatusLine(app);
}

// The values as they come in.
void showValues(App& app) {
  app.state.redrawMark = saturatedField(-app.state.sheetWidth);
  screen::drawSheet(app);
}

}  // namespace

void recalculateSheet(App& app) {
  ProgramState& state = app.state;
  const CursorPlace kept = cursorPlaceOf(state);
  const std::int16_t keptBottomLine = state.bottomLine;
  const std::uint64_t helpPagesBefore = app.helpPagesShown;
  int evaluated = 0;
  bool stopped = false;
  for (int line = 0; line <= std::min<int>(state.lastLine, LastLineIndex) && !stopped;) {
    if (isCommentLine(app.sheet.line(line))) {
      ++line;
      continue;
    }
    showLine(app, line);
    const int next = evaluateAsEnter(app, line);
    ++evaluated;
    state.currentLine = kept.line;
    showValues(app);
    stopped = helpPressed(app, helpPagesBefore);
    if (stopped) {
      app.statusNote = " Recalculation stopped by F1 at line " + std::to_string(line + 1) + ", " +
                       lineCount(evaluated) + " evaluated";
    }
    line = next;
  }
  if (!stopped) app.statusNote = " Recalculated: " + lineCount(evaluated) + " evaluated";
  state.currentLine = kept.line;
  state.cursorColumn = kept.column;
  state.topLine = kept.topLine;
  state.bottomLine = keptBottomLine;
  state.redrawMark = saturatedField(-state.sheetWidth);
  screen::drawRegisterPanel(app);
}

}  // namespace formulon
