// The formula evaluator: characters read per second on a mix of typical formulas, the
// self-referencing count loop of a sheet line run to a million passes, and a loop that calls
// another line on every pass.
#include <benchmark/benchmark.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/hooks.h"
#include "core/shell_sheet.h"
#include "eval/evaluator.h"
#include "platform/headless.h"
#include "state/app.h"

namespace {

// Numbers, registers, functions, brackets, powers, stores, assignments and base prefixes.
constexpr std::array<std::string_view, 16> TypicalFormulas = {
    "2+3x",
    "3sy^2",
    "x=2x^3+x/3sy^2",
    "(1.5+2.25)*4/7",
    "q(x^2+y^2)",
    "hFF+o17+b101",
    "A=5 B=A*2+1",
    "l1000+n2+e1",
    "g12203,12",
    "5>A3+A",
    "at1+as.5+ac.5",
    "2(1+2)^2-8/2^2",
    "1,5*2,5+0.125",
    "i-2.5+|-3+k27",
    "123456.789*987.654321-1000000/3",
    "(x+1)*(y-1)/(x*y+1):a comment",
};

void BM_TypicalFormulas(benchmark::State& state) {
  formulon::platform::HeadlessPlatform headless;
  formulon::App app(headless.platform);
  std::array<formulon::Text, TypicalFormulas.size()> texts;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    texts[i] = formulon::Text(TypicalFormulas[i]);
    characters += texts[i].size();
  }
  double result = 0;
  for (auto _ : state) {
    double x = 4;
    double y = 30;
    for (formulon::Text& text : texts) {
      formulon::eval::evaluateFormula(app, text, result, x, y);
    }
    benchmark::DoNotOptimize(result);
  }
  state.counters["chars_per_second"] = benchmark::Counter(
      static_cast<double>(characters), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_TypicalFormulas);

// The loop of line 5 that counts x up by restarting itself, with its bound raised to 1,000,000,
// run as Enter runs it: with the polling point at every line reference and the progress redraw
// every 1000 of them wired as the program wires them.
void BM_CountLoop(benchmark::State& state) {
  formulon::platform::HeadlessPlatform headless;
  formulon::App app(headless.platform);
  formulon::wireHooks(app);
  formulon::Text& line = app.sheet.line(4);
  app.state.lastLine = 10;
  app.state.currentLine = 4;
  for (auto _ : state) {
    line = "(x+1)>x0+\x9C(-5(x<1000000))";
    app.registers.regX = 0;
    formulon::eval::evaluateFormula(app, line, app.sheet.value(4), app.registers.regX,
                                    app.registers.regY);
    if (app.registers.regX != 1000000) state.SkipWithError("the loop did not count to its bound");
  }
}

BENCHMARK(BM_CountLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the shell writes goes nowhere here.
class Discarded final : public formulon::platform::Output {
 public:
  formulon::platform::WriteOutcome write(std::string_view) override {
    return formulon::platform::WriteOutcome::Written;
  }
  std::string failure() const override { return {}; }
};

// The same loop entered from the shell, as -e runs a line: its polling points watch the time
// limit, where the sheet's watch the keyboard.
void BM_CountLoopFromTheShell(benchmark::State& state) {
  Discarded discarded;
  formulon::ShellWriter writer(discarded, discarded);
  formulon::ShellSheet shell(formulon::ShellSettings{}, std::nullopt, writer);
  formulon::App& app = shell.app();
  formulon::Text& line = app.sheet.line(4);
  app.state.lastLine = 10;
  for (auto _ : state) {
    line = "(x+1)>x0+\x9C(-5(x<1000000))";
    app.registers.regX = 0;
    shell.moveTo(4);
    shell.enter();
    if (app.registers.regX != 1000000) state.SkipWithError("the loop did not count to its bound");
  }
}

BENCHMARK(BM_CountLoopFromTheShell)->Unit(benchmark::kMillisecond)->Iterations(3);

// A loop that calls line 2 as a function on every pass, to 100,000: each pass evaluates the
// line it refers to, one level deeper.
void BM_LoopCallingALine(benchmark::State& state) {
  formulon::platform::HeadlessPlatform headless;
  formulon::App app(headless.platform);
  formulon::wireHooks(app);
  app.sheet.line(1) = "f*2+1";
  formulon::Text& line = app.sheet.line(4);
  app.state.lastLine = 10;
  app.state.currentLine = 4;
  for (auto _ : state) {
    line = "(x+1)>x0+u(x)+\x9C(-5(x<100000))";
    app.registers.regX = 0;
    formulon::eval::evaluateFormula(app, line, app.sheet.value(4), app.registers.regX,
                                    app.registers.regY);
    if (app.registers.regX != 100000) state.SkipWithError("the loop did not count to its bound");
  }
}

BENCHMARK(BM_LoopCallingALine)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
