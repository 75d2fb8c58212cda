// One key in the line editor, processed and drawn into the page buffer (the line, the cursor and
// the status line), as the main loop's editing visits run it.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/headless.h"
#include "screen/layout.h"
#include "screen/line_editor.h"
#include "screen/sheet_view.h"
#include "state/app.h"

namespace {

using formulon::platform::Key;
using formulon::platform::ScriptKey;
namespace scan = formulon::platform::scan;

// A visit: a formula typed past the visible width (so the line scrolls), then cursor motions,
// word motions, deletions and mode toggles, ended by Esc.
std::vector<ScriptKey> editingVisit() {
  std::vector<ScriptKey> keys;
  for (char c : std::string_view("x=2x^3+x/3sy^2+q(1+2.5)*\x9C"
                                 "12-12345.678+sin(y)*cos(x)/tan(45)+ln(10)"))
    keys.push_back({Key::plain(static_cast<std::uint8_t>(c)), false});
  for (std::uint8_t s :
       {scan::Left, scan::Left, scan::Left, scan::CtrlLeft, scan::CtrlLeft, scan::Del, scan::Home,
        scan::CtrlRight, scan::CtrlRight, scan::End, scan::Ins, scan::Ins, scan::F5, scan::Right})
    keys.push_back({Key::extended(s), false});
  for (int i = 0; i < 6; ++i)
    keys.push_back({Key::plain(formulon::platform::keycode::Backspace), false});
  keys.push_back({Key::plain(formulon::platform::keycode::Escape), false});
  return keys;
}

void BM_EditorKey(benchmark::State& state) {
  formulon::platform::HeadlessPlatform headless;
  formulon::App app(headless.platform);
  app.state.redrawMark = -58;
  formulon::screen::rebuildScreen(app);
  formulon::screen::drawSheet(app);
  const std::vector<ScriptKey> visit = editingVisit();
  for (auto _ : state) {
    state.PauseTiming();
    headless.keyboard = formulon::platform::HeadlessKeyboard(visit);
    app.sheet.line(0).clear();
    app.state.cursorColumn = 0;
    state.ResumeTiming();
    benchmark::DoNotOptimize(formulon::screen::editLine(app, app.state.editRow, 3,
                                                        app.state.editWidth, app.sheet.line(0)));
  }
  benchmark::DoNotOptimize(app.screen().page(0));
  state.counters["per_key"] = benchmark::Counter(
      static_cast<double>(visit.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_EditorKey)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
