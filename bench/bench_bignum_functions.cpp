// Speed of the big-number functions at the lengths the targets name; bench/compare_functions.sh
// runs mpmath and bc -l on the same computations and prints the ratios. Every iteration starts
// with empty caches (pi, ln 10, the angle caches, MPFR's constants), as a first call does, and as
// mpmath is timed with its constant caches emptied.
#include <benchmark/benchmark.h>
#include <mpfr.h>

#include "bignum/factorial.h"
#include "bignum/ln_exp.h"
#include "bignum/trig.h"
#include "core/hooks.h"
#include "platform/headless.h"
#include "state/app.h"

namespace {

using formulon::Text;
namespace bignum = formulon::bignum;

// An App on the headless platform with the big-number hooks wired as in the program.
struct Program {
  formulon::platform::HeadlessPlatform headless;
  formulon::App app{headless.platform};
  Program() { formulon::wireHooks(app); }

  void emptyCaches() {
    app.big.caches = bignum::BigCaches{};
    mpfr_free_cache();
  }
};

// A number written to length characters by appending zeros.
Text writtenTo(Text number, int length) {
  if (number.find('.') == Text::npos) number += '.';
  return number + Text(static_cast<std::size_t>(length) - number.size(), '0');
}

void BM_Factorial998(benchmark::State& state) {
  Program program;
  for (auto _ : state) {
    program.emptyCaches();
    benchmark::DoNotOptimize(bignum::bigFactorial(program.app.big, "998"));
  }
}
BENCHMARK(BM_Factorial998)->Unit(benchmark::kMillisecond);

// One function per iteration of the number written to range(0) characters, called as the
// Ctrl+Enter commands call it.
template <typename Call>
void runOnWrittenNumber(benchmark::State& state, const char* number, Call call) {
  Program program;
  const Text argument = writtenTo(number, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    program.emptyCaches();
    Text value = argument;
    Text result;
    call(program.app.big, value, result);
    benchmark::DoNotOptimize(result);
  }
}

void BM_Ln2(benchmark::State& state) {
  runOnWrittenNumber(
      state, "2", [](auto& big, Text& value, Text& result) { bignum::bigLn(big, value, result); });
}
BENCHMARK(BM_Ln2)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_Exp1(benchmark::State& state) {
  runOnWrittenNumber(
      state, "1", [](auto& big, Text& value, Text& result) { bignum::bigExp(big, value, result); });
}
BENCHMARK(BM_Exp1)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_Sin31(benchmark::State& state) {
  runOnWrittenNumber(state, "31", [](auto& big, Text& value, Text& result) {
    bignum::bigTrig(big, value, 's', result);
  });
}
BENCHMARK(BM_Sin31)->Arg(300)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ArcSinHalf(benchmark::State& state) {
  runOnWrittenNumber(state, ".5", [](auto& big, Text& value, Text& result) {
    bignum::bigArc(big, 's', value, result);
  });
}
BENCHMARK(BM_ArcSinHalf)->Arg(100)->Arg(300)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
