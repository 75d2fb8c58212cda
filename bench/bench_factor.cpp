// The factor finder's whole command ("f" N, Ctrl+Enter, on a headless sheet with the progress
// line drawn and F1 polled) on balanced products of two primes of 19 to 60 digits; and its trial
// division alone against a plain loop doing one 64-bit remainder per candidate of the same 2-3-5
// wheel, on 1000000016000000063 = 1000000007 * 1000000009.
// With --semiprimes it lists "digits product" for compare_factor.sh and ends.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "bignum/trial_division.h"
#include "core/big_hooks.h"
#include "core/factor_finder.h"
#include "core/program_state.h"
#include "platform/headless.h"
#include "screen/layout.h"

namespace {

// The two primes are the next primes after the first digits of pi and after those of the square
// root of 11, so that their product has exactly the digits named.
struct Semiprime {
  int digits;
  const char* product;
  const char* larger;
  const char* smaller;
};
constexpr std::array<Semiprime, 7> Semiprimes = {{
    {19, "1041948447654578551", "3141592661", "331662491"},
    {25, "1041948407661717162212651", "3141592653601", "331662479051"},
    {31, "1041948407609463176211963429523", "3141592653589861", "331662479035543"},
    {35, "10419484076094323909923690745556451", "314159265358979347", "33166247903554033"},
    {40, "1041948407609431231916602376713461153787", "33166247903553998503",
     "31415926535897932429"},
    {50, "10419484076094312300726421483659210581770472740301", "3316624790355399849114937",
     "3141592653589793238462773"},
    {60, "104194840760943123007259782102828669340717999568081361003111",
     "331662479035539984911493273791", "314159265358979323846264338521"},
}};

// A sheet as the program has it: hooks wired, the screen built, the command on line 1.
struct Sheet {
  Sheet() {
    formulon::wireBigNumberHooks(app);
    formulon::screen::rebuildScreen(app);
  }
  formulon::Text factor(const formulon::Text& command) {
    app.sheet.lineText[0] = command;
    app.sheet.lineText[1] = "= ... ";
    app.state.lastLine = 1;
    app.state.currentLine = 1;
    return formulon::factorCommand(app);
  }
  formulon::platform::HeadlessPlatform headless;
  formulon::App app{headless.platform};
};

void check(const formulon::Text& answer, const formulon::Text& expected) {
  if (answer == expected) return;
  std::fprintf(stderr, "unexpected answer %s\n", answer.c_str());
  std::abort();
}

void factorSemiprime(benchmark::State& state, const Semiprime& semiprime) {
  Sheet sheet;
  const formulon::Text command = "f" + formulon::Text(semiprime.product);
  const formulon::Text answer =
      "f" + formulon::Text(semiprime.larger) + "*" + semiprime.smaller + "*1";
  for (auto _ : state) check(sheet.factor(command), answer);
}

constexpr std::uint64_t Product = 1000000016000000063ULL;
constexpr std::uint64_t SmallFactor = 1000000007ULL;
// Candidates from 7 to 1000000007 that are prime to 2, 3 and 5: one remainder each.
constexpr double Divisions = 266666668.0;

// The trial division the finder keeps as its frontier, block by block up to the factor.
void trialDivision(benchmark::State& state) {
  using formulon::bignum::FlintInteger;
  const formulon::bignum::Wheel wheel{FlintInteger(5), FlintInteger(1000000008)};
  const formulon::bignum::Dividend n{FlintInteger(Product)};
  for (auto _ : state) {
    std::uint64_t block = 1;
    std::optional<FlintInteger> divisor;
    while (!(divisor = formulon::bignum::divideBlock(n, wheel, block))) ++block;
    if (*divisor != FlintInteger(SmallFactor)) std::abort();
  }
  state.counters["candidates_per_second"] =
      benchmark::Counter(Divisions, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(trialDivision)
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

void registerSemiprimes() {
  for (const Semiprime& semiprime : Semiprimes) {
    auto* benchmark = benchmark::RegisterBenchmark(
        ("semiprime/" + std::to_string(semiprime.digits)).c_str(),
        [&semiprime](benchmark::State& state) { factorSemiprime(state, semiprime); });
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
    // The large ones take seconds each: one command a repetition.
    if (semiprime.digits >= 35) benchmark->Iterations(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--semiprimes") {
    for (const Semiprime& semiprime : Semiprimes) {
      std::printf("%d %s\n", semiprime.digits, semiprime.product);
    }
    return 0;
  }
  registerSemiprimes();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
