// Speed of the big-number functions at the lengths the targets name; bench/compare_functions.sh
// runs a small C program calling MPFR directly (bench/mpfr_functions.c), mpmath, gp and bc -l on
// the same computations and prints the ratios. Every iteration starts with empty caches (the
// factorial's, MPFR's constants), as a first call does, and as the peers are timed. The exact
// factorials are timed beside GMP's own factorial and its text, in this process.
#include <benchmark/benchmark.h>
#include <gmp.h>
#include <mpfr.h>

#include <string>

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

// bigFactorial of 998 and factorialText of 3000: the exact product and its digits.
void BM_Factorial(benchmark::State& state) {
  Program program;
  const int n = static_cast<int>(state.range(0));
  const Text argument = formulon::toText(std::to_string(n));
  for (auto _ : state) {
    program.emptyCaches();
    if (n < 999) {
      benchmark::DoNotOptimize(bignum::bigFactorial(program.app.big, argument));
    } else {
      benchmark::DoNotOptimize(bignum::factorialText(program.app.big, n));
    }
  }
}
BENCHMARK(BM_Factorial)->Arg(998)->Arg(3000)->Unit(benchmark::kMicrosecond);

// GMP's factorial and its decimal text: the peer of BM_Factorial.
void BM_GmpFactorial(benchmark::State& state) {
  const auto n = static_cast<unsigned long>(state.range(0));
  mpz_t f;
  mpz_init(f);
  std::string digits;
  for (auto _ : state) {
    mpz_fac_ui(f, n);
    digits.resize(mpz_sizeinbase(f, 10) + 2);
    mpz_get_str(digits.data(), 10, f);
    benchmark::DoNotOptimize(digits.data());
  }
  mpz_clear(f);
}
BENCHMARK(BM_GmpFactorial)->Arg(998)->Arg(3000)->Unit(benchmark::kMicrosecond);

// One function per iteration of the number written to range(0) characters, called as the
// Ctrl+Enter commands call it.
template <typename Call>
void runOnWrittenNumber(benchmark::State& state, const char* number, Call call) {
  Program program;
  const Text argument = writtenTo(number, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    program.emptyCaches();
    Text result;
    call(program.app.big, argument, result);
    benchmark::DoNotOptimize(result);
  }
}

// The lengths of the targets, and those of the comparisons with bc.
void lengths(benchmark::internal::Benchmark* benchmark) {
  for (int length : {100, 300, 1000, 2000, 10000}) benchmark->Arg(length);
  benchmark->Unit(benchmark::kMillisecond);
}

void BM_Ln2(benchmark::State& state) {
  runOnWrittenNumber(state, "2", [](auto& big, const Text& value, Text& result) {
    bignum::bigLn(big, value, result);
  });
}
BENCHMARK(BM_Ln2)->Apply(lengths);

void BM_Exp1(benchmark::State& state) {
  runOnWrittenNumber(state, "1", [](auto& big, const Text& value, Text& result) {
    bignum::bigExp(big, value, result);
  });
}
BENCHMARK(BM_Exp1)->Apply(lengths);

template <char Kind>
void trig(benchmark::State& state) {
  runOnWrittenNumber(state, "31", [](auto& big, const Text& value, Text& result) {
    bignum::bigTrig(big, value, Kind, result);
  });
}
void BM_Sin31(benchmark::State& state) {
  trig<'s'>(state);
}
void BM_Cos31(benchmark::State& state) {
  trig<'c'>(state);
}
void BM_Tan31(benchmark::State& state) {
  trig<'T'>(state);
}
BENCHMARK(BM_Sin31)->Apply(lengths);
BENCHMARK(BM_Cos31)->Apply(lengths);
BENCHMARK(BM_Tan31)->Apply(lengths);

template <char Kind>
void arc(benchmark::State& state, const char* number) {
  runOnWrittenNumber(state, number, [](auto& big, const Text& value, Text& result) {
    bignum::bigArc(big, Kind, value, result);
  });
}
// Arguments whose arcs are no whole number of degrees (as .5 would be 30 exactly).
void BM_ArcSin(benchmark::State& state) {
  arc<'s'>(state, ".3");
}
void BM_ArcCos(benchmark::State& state) {
  arc<'c'>(state, ".3");
}
void BM_ArcTan(benchmark::State& state) {
  arc<'t'>(state, "2");
}
BENCHMARK(BM_ArcSin)->Apply(lengths);
BENCHMARK(BM_ArcCos)->Apply(lengths);
BENCHMARK(BM_ArcTan)->Apply(lengths);

}  // namespace

BENCHMARK_MAIN();
