// How soon F1 stops a big-number function: the milliseconds from the press until the function
// has answered, for arguments of 10,000, 100,000 and 1,000,000 random digits. The press comes
// halfway through the time the function takes without it (the "whole" counter, measured first),
// at a wall-clock moment; the program sees it at its next polling point, as it sees a key. Each
// case runs as the program runs it ("aside": rounds beyond the longest one kept here go to a
// forked process) and with every round here ("here"), as before there was a way aside. The
// target: below 100 ms at every length.
#include <benchmark/benchmark.h>
#include <mpfr.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>

#include "bignum/factorial.h"
#include "bignum/ln_exp.h"
#include "bignum/trig.h"
#include "core/hooks.h"
#include "platform/headless.h"
#include "state/app.h"

namespace {

using formulon::Text;
namespace bignum = formulon::bignum;
using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

struct Program {
  formulon::platform::HeadlessPlatform headless;
  formulon::App app{headless.platform};
  Program() { formulon::wireHooks(app); }
};

// head followed by random digits up to length characters; the same every run.
Text randomNumber(const char* head, int length) {
  std::mt19937 random(29);
  Text text = head;
  while (static_cast<int>(text.size()) < length) text += static_cast<char>('0' + random() % 10);
  return text;
}

using Function = std::function<Text(bignum::BigContext&, const Text&)>;

struct Case {
  const char* head;
  Function function;
};

enum class Where { Aside, Here };

void f1Latency(benchmark::State& state, const Case& c, Where where) {
  Program program;
  bignum::BigContext& big = program.app.big;
  if (where == Where::Here) big.hooks.runAside = nullptr;
  const Text argument = randomNumber(c.head, static_cast<int>(state.range(0)));
  big.hooks.pollF1 = nullptr;
  mpfr_free_cache();
  const Clock::time_point begun = Clock::now();
  benchmark::DoNotOptimize(c.function(big, argument));
  const Clock::duration whole = Clock::now() - begun;
  for (auto _ : state) {
    mpfr_free_cache();
    program.app.state.interrupted = 0;
    const Clock::time_point start = Clock::now();
    const Clock::time_point press = start + whole / 2;
    big.hooks.pollF1 = [&] {
      if (Clock::now() >= press) program.app.state.interrupted = 1;
    };
    benchmark::DoNotOptimize(c.function(big, argument));
    // An answer before the press (the function ran faster this time) waited for nothing.
    const Clock::duration latency = std::max(Clock::now() - press, Clock::duration::zero());
    state.SetIterationTime(std::chrono::duration<double>(latency).count());
  }
  state.counters["whole_ms"] = Milliseconds(whole).count();
}

Text sine(bignum::BigContext& big, const Text& angle) {
  Text result;
  bignum::bigTrig(big, angle, 's', result);
  return result;
}
Text arcTangent(bignum::BigContext& big, const Text& value) {
  Text result;
  bignum::bigArc(big, 't', value, result);
  return result;
}
Text logarithm(bignum::BigContext& big, const Text& value) {
  Text result;
  bignum::bigLn(big, value, result);
  return result;
}
Text exponential(bignum::BigContext& big, const Text& value) {
  Text result;
  bignum::bigExp(big, value, result);
  return result;
}
Text factorial(bignum::BigContext& big, const Text& value) {
  return bignum::bigFactorial(big, value + ".5");
}

const Case Sine{"31.", sine};
const Case ArcTangent{"2.", arcTangent};
const Case Logarithm{"2.", logarithm};
const Case Exponential{"1.", exponential};
// The digits make the integer part: a number that large works at as many bits.
const Case Factorial{"7", factorial};

void lengths(benchmark::internal::Benchmark* benchmark) {
  for (int length : {10000, 100000, 1000000}) benchmark->Arg(length);
  benchmark->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
}

BENCHMARK_CAPTURE(f1Latency, sine_aside, Sine, Where::Aside)->Apply(lengths);
BENCHMARK_CAPTURE(f1Latency, sine_here, Sine, Where::Here)->Apply(lengths);
BENCHMARK_CAPTURE(f1Latency, arc_tangent_aside, ArcTangent, Where::Aside)->Apply(lengths);
BENCHMARK_CAPTURE(f1Latency, arc_tangent_here, ArcTangent, Where::Here)->Apply(lengths);
BENCHMARK_CAPTURE(f1Latency, ln_aside, Logarithm, Where::Aside)->Apply(lengths);
BENCHMARK_CAPTURE(f1Latency, ln_here, Logarithm, Where::Here)->Apply(lengths);
BENCHMARK_CAPTURE(f1Latency, exp_aside, Exponential, Where::Aside)->Apply(lengths);
BENCHMARK_CAPTURE(f1Latency, exp_here, Exponential, Where::Here)->Apply(lengths);
BENCHMARK_CAPTURE(f1Latency, factorial_aside, Factorial, Where::Aside)->Apply(lengths);
BENCHMARK_CAPTURE(f1Latency, factorial_here, Factorial, Where::Here)->Apply(lengths);

}  // namespace

BENCHMARK_MAIN();
