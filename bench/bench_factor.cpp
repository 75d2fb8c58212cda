// The factor finder's whole command ("f" N, Ctrl+Enter, on a headless sheet with the progress
// line drawn and F1 polled) on balanced products of two primes of 19 to 60 digits; and its trial
// division alone against a plain loop doing one 64-bit remainder per candidate of the same 2-3-5
// wheel, on 1000000016000000063 = 1000000007 * 1000000009.
// With --semiprimes it lists "digits product" lines for compare_factor.sh and ends.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bignum/trial_division.h"
#include "core/factor_finder.h"
#include "core/hooks.h"
#include "platform/headless.h"
#include "screen/layout.h"
#include "state/app.h"

namespace {

// Balanced products of two primes: the next primes after windows of the digits of pi and of the
// square root of 11 (from the same offset, 7 digits apart for each further product), taken where
// the product has exactly the digits named. Rho's time varies much from one number to the next,
// so the sizes where it is the right tool have eight products each.
struct Semiprime {
  int digits;
  const char* product;
  const char* larger;
  const char* smaller;
};
constexpr Semiprime Semiprimes[] = {
    {19, "1041948447654578551", "3141592661", "331662491"},
    {19, "5165682590566509521", "6535897957", "790355453"},
    {19, "9309778294563059671", "9323846291", "998491181"},
    {19, "1303911438801527117", "2643383357", "493273681"},
    {19, "1874588817462515893", "2795028857", "670686749"},
    {19, "7066423374290241853", "8419716983", "839270891"},
    {19, "8032320281886528413", "9399375151", "854558963"},
    {19, "4397909796877318747", "7494459251", "586821497"},
    {25, "1041948407661717162212651", "3141592653601", "331662479051"},
    {25, "5165682223936289907445471", "6535897932391", "790355399881"},
    {25, "9309777972945114336937379", "9323846264339", "998491149361"},
    {25, "1303911363942885919472747", "2643383279531", "493273667137"},
    {25, "1874588625536734628171647", "2795028841973", "670686683939"},
    {25, "7066423291601140138268153", "8419716939943", "839270885471"},
    {25, "8032319983986395115060583", "9399375105853", "854558935411"},
    {25, "4397909516744954244113603", "7494459230801", "586821461203"},
    {31, "1041948407609463176211963429523", "3141592653589861", "331662479035543"},
    {35, "10419484076094323909923690745556451", "314159265358979347", "33166247903554033"},
    {40, "1041948407609431231916602376713461153787", "33166247903553998503",
     "31415926535897932429"},
    {50, "10419484076094312300726421483659210581770472740301", "3316624790355399849114937",
     "3141592653589793238462773"},
    {60, "104194840760943123007259782102828669340717999568081361003111",
     "331662479035539984911493273791", "314159265358979323846264338521"},
};

// A sheet as the program has it: hooks wired, the screen built, the command on line 1.
struct Sheet {
  Sheet() {
    formulon::wireHooks(app);
    formulon::screen::rebuildScreen(app);
  }
  formulon::Text factor(const formulon::Text& command) {
    app.sheet.line(0) = command;
    app.sheet.line(1) = "= ... ";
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

void factorSemiprimes(benchmark::State& state, int digits) {
  Sheet sheet;
  std::vector<std::pair<formulon::Text, formulon::Text>> commands;
  for (const Semiprime& semiprime : Semiprimes) {
    if (semiprime.digits != digits) continue;
    commands.emplace_back("f" + formulon::Text(semiprime.product),
                          "f" + formulon::Text(semiprime.larger) + "*" + semiprime.smaller + "*1");
  }
  for (auto _ : state) {
    for (const auto& [command, answer] : commands) check(sheet.factor(command), answer);
  }
}

constexpr std::uint64_t Product = 1000000016000000063ULL;
constexpr std::uint64_t SmallFactor = 1000000007ULL;
// Candidates from 7 to 1000000007 that are prime to 2, 3 and 5: one remainder each.
constexpr double Divisions = 266666668.0;

// The trial division the finder keeps as its frontier, block by block up to the factor.
void trialDivision(benchmark::State& state) {
  using formulon::bignum::BigInteger;
  const formulon::bignum::Wheel wheel{BigInteger(5), BigInteger(1000000008)};
  const formulon::bignum::Dividend n{BigInteger(Product)};
  for (auto _ : state) {
    std::uint64_t block = 1;
    std::optional<BigInteger> divisor;
    while (!(divisor = formulon::bignum::divideBlock(n, wheel, block))) ++block;
    if (*divisor != BigInteger(SmallFactor)) std::abort();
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

// One benchmark per size: an iteration factors every product of that size.
void registerSemiprimes() {
  for (const Semiprime& semiprime : Semiprimes) {
    if (&semiprime != Semiprimes && semiprime.digits == (&semiprime - 1)->digits) continue;
    const int digits = semiprime.digits;
    auto* benchmark = benchmark::RegisterBenchmark(
        ("semiprime/" + std::to_string(digits)).c_str(),
        [digits](benchmark::State& state) { factorSemiprimes(state, digits); });
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
    // The large ones take seconds each: one command a repetition.
    if (digits >= 35) benchmark->Iterations(1);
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
