// The factor finder against a plain loop doing one 64-bit remainder per candidate of the same
// 2-3-5 wheel, on 1000000016000000063 = 1000000007 * 1000000009.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/factor_finder.h"
#include "core/hooks.h"
#include "platform/headless.h"
#include "screen/layout.h"
#include "state/app.h"

namespace {

constexpr std::uint64_t Product = 1000000016000000063ULL;
constexpr std::uint64_t SmallFactor = 1000000007ULL;
// Candidates from 7 to 1000000007 that are prime to 2, 3 and 5: one remainder each.
constexpr double Divisions = 266666668.0;

void factorFinder(benchmark::State& state) {
  formulon::platform::HeadlessPlatform headless;
  formulon::App app(headless.platform);
  // As in the program: the progress line is drawn on a real page, F1 and F2 are polled.
  formulon::wireHooks(app);
  formulon::screen::rebuildScreen(app);
  for (auto _ : state) {
    app.sheet.line(0) = "f1000000016000000063";
    app.sheet.line(1) = "= ... ";
    app.state.lastLine = 1;
    app.state.currentLine = 1;
    const formulon::Text answer = formulon::factorCommand(app);
    if (answer != "f1000000009*1000000007*1") {
      std::fprintf(stderr, "unexpected answer %s\n", answer.c_str());
      std::abort();
    }
  }
  state.counters["candidates_per_second"] =
      benchmark::Counter(Divisions, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(factorFinder)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);

// The steps between the numbers prime to 30, starting at 7: 7 11 13 17 19 23 29 31 37 ...
constexpr std::array<std::uint64_t, 8> WheelGaps = {4, 2, 4, 2, 4, 6, 2, 6};

std::uint64_t plainWheel(std::uint64_t n) {
  std::uint64_t candidate = 7;
  for (;;) {
    for (std::uint64_t gap : WheelGaps) {
      if (n % candidate == 0) return candidate;
      candidate += gap;
    }
  }
}

void plainWheelLoop(benchmark::State& state) {
  for (auto _ : state) {
    std::uint64_t n = Product;
    benchmark::DoNotOptimize(n);
    const std::uint64_t found = plainWheel(n);
    if (found != SmallFactor) std::abort();
    benchmark::DoNotOptimize(found);
  }
  state.counters["candidates_per_second"] =
      benchmark::Counter(Divisions, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(plainWheelLoop)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
