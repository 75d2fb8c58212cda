// Speed of the big-number functions at the lengths the targets name; bench/compare_functions_bc.sh
// runs bc -l on the same computations and prints the ratios.
#include <benchmark/benchmark.h>

#include "bignum/factorial.h"
#include "bignum/ln_exp.h"
#include "bignum/trig.h"
#include "core/big_hooks.h"
#include "core/program_state.h"
#include "platform/headless.h"

namespace {

using formulon::Text;
namespace bignum = formulon::bignum;

// An App on the headless platform with the big-number hooks wired as in the program.
struct Program {
  formulon::platform::HeadlessPlatform headless;
  formulon::App app{headless.platform};
  Program() { formulon::wireBigNumberHooks(app); }
};

// A number written to length characters by appending zeros.
Text writtenTo(Text number, int length) {
  if (number.find('.') == Text::npos) number += '.';
  return number + Text(static_cast<std::size_t>(length) - number.size(), '0');
}

void BM_Factorial998(benchmark::State& state) {
  Program program;
  for (auto _ : state) {
    program.app.big.caches.factorialCache.clear();
    program.app.big.caches.factorialCacheN = 0;
    benchmark::DoNotOptimize(bignum::bigFactorial(program.app.big, "998"));
  }
}
BENCHMARK(BM_Factorial998)->Unit(benchmark::kMillisecond);

// One logarithm or exponential per iteration of the number written to range(0) characters.
using TextFunction = void (*)(bignum::BigContext&, Text&, Text&, bignum::OnF1);
void runOnWrittenNumber(benchmark::State& state, TextFunction function, const char* number) {
  Program program;
  Text argument = writtenTo(number, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Text value = argument;
    Text result;
    function(program.app.big, value, result, bignum::OnF1::Ends);
    benchmark::DoNotOptimize(result);
  }
}

void BM_Ln2(benchmark::State& state) {
  runOnWrittenNumber(state, bignum::bigLn, "2");
}
BENCHMARK(BM_Ln2)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_Exp1(benchmark::State& state) {
  runOnWrittenNumber(state, bignum::bigExp, "1");
}
BENCHMARK(BM_Exp1)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_Sin31(benchmark::State& state) {
  Program program;
  Text argument = writtenTo("31", static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Text result;
    bignum::bigTrig(program.app.big, argument, 's', result, 0);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_Sin31)->Arg(300)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ArcSinHalf(benchmark::State& state) {
  Program program;
  Text argument = writtenTo(".5", static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Text result;
    bignum::bigArc(program.app.big, 's', argument, result, 0);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_ArcSinHalf)->Arg(100)->Arg(300)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
