// The big-number engine on operands of 1 to 10^7 digits. bench/compare_engine_bc.sh runs the same
// work in bc and bench/compare_engine_decimal.sh the long product in Python's decimal module;
// `bench_engine --write-operands=DIR` writes the operands they use, one file per operand.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "bignum/engine.h"

namespace formulon::bignum {
namespace {

// A digits-long integer text without a leading zero, the same for every run.
Text operand(std::size_t digits, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> digit(0, 9);
  Text text(digits, '0');
  for (char& c : text) c = static_cast<char>('0' + digit(random));
  if (!text.empty()) text[0] = static_cast<char>('1' + digit(random) % 9);
  return text;
}

// The operands of each operation at a given size: (a, b) of bigCalc(a, op, b).
struct Operands {
  Text a;
  Text b;
};

Operands operandsFor(char op, std::size_t digits) {
  switch (op) {
    case '*':
      return {operand(digits, 1), operand(digits, 2)};
    case '/':
      return {operand(2 * digits, 3), operand(digits, 4)};
    default:  // the root of a digits-long radicand has digits digits
      return {"", operand(digits, 5)};
  }
}

// The cube root's start value without the formula evaluator: "k" and a number below 1000.
double cubeRootOfFormula(const Text& formula) {
  return std::cbrt(std::strtod(formula.c_str() + 1, nullptr));
}

void runEngine(benchmark::State& state, char op) {
  Operands operands = operandsFor(op, static_cast<std::size_t>(state.range(0)));
  BigContext context;
  context.hooks.floatOfText = cubeRootOfFormula;
  Text result;
  Text remainder;
  for (auto _ : state) {
    bigCalc(context, operands.a, op, operands.b, ".", result, remainder);
    benchmark::DoNotOptimize(result.data());
  }
  // The time per digit of the size argument: flat or slowly rising when there is no cliff.
  state.counters["per_digit"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Multiply(benchmark::State& state) {
  runEngine(state, '*');
}
void Divide(benchmark::State& state) {
  runEngine(state, '/');
}
void SquareRoot(benchmark::State& state) {
  runEngine(state, 'q');
}
void CubeRoot(benchmark::State& state) {
  runEngine(state, 'k');
}

void Add(benchmark::State& state) {
  Text a = operand(static_cast<std::size_t>(state.range(0)), 6) + ".5";
  Text b = "-" + operand(static_cast<std::size_t>(state.range(0)), 7);
  BigContext context;
  Text result;
  Text remainder;
  for (auto _ : state) {
    bigCalc(context, a, '+', b, ".", result, remainder);
    benchmark::DoNotOptimize(result.data());
  }
}

// The sweep of sizes 1, 2, 5 x 10^k digits up to `largest`: a cliff anywhere shows as a jump in
// the time per digit between neighbouring sizes.
void sweep(benchmark::internal::Benchmark* benchmark, std::int64_t largest) {
  for (std::int64_t power = 1; power <= largest; power *= 10)
    for (std::int64_t step : {1, 2, 5})
      if (step * power <= largest) benchmark->Arg(step * power);
  benchmark->Unit(benchmark::kMicrosecond);
}

// Targets: x of two 100,000-digit numbers <= 50 ms; 200,000 / 100,000 digits <= 100 ms;
// a 100,000-digit root <= 100 ms. Sizes: one digits argument each.
BENCHMARK(Multiply)->Apply([](auto* b) { sweep(b, 10000000); });
BENCHMARK(Divide)->Apply([](auto* b) { sweep(b, 10000000); });
BENCHMARK(SquareRoot)->Apply([](auto* b) { sweep(b, 10000000); });
BENCHMARK(CubeRoot)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(Add)->Arg(100000)->Unit(benchmark::kMillisecond);

// The operands the comparison scripts hand to the peers, as files <name>_<digits>_a and _b.
struct WrittenOperands {
  char op;
  const char* name;
  std::size_t digits;
};
constexpr WrittenOperands Written[] = {
    {'*', "multiply", 10000},   {'/', "divide", 10000},      {'q', "root", 10000},
    {'*', "multiply", 100000},  {'/', "divide", 100000},     {'q', "root", 100000},
    {'*', "multiply", 1000000}, {'*', "multiply", 10000000}, {'/', "divide", 10000000},
};

bool writeOperands(const std::string& directory) {
  for (const WrittenOperands& written : Written) {
    Operands operands = operandsFor(written.op, written.digits);
    std::string stem = directory + "/" + written.name + "_" + std::to_string(written.digits);
    std::ofstream(stem + "_a") << operands.a << '\n';
    std::ofstream(stem + "_b") << operands.b << '\n';
  }
  return true;
}

}  // namespace
}  // namespace formulon::bignum

int main(int argc, char** argv) {
  constexpr std::string_view WriteFlag = "--write-operands=";
  if (argc == 2 && std::strncmp(argv[1], WriteFlag.data(), WriteFlag.size()) == 0)
    return formulon::bignum::writeOperands(argv[1] + WriteFlag.size()) ? 0 : 1;
  // The program's own text memory, which the largest operands need.
  formulon::TextPool::setCapacity(formulon::TextPool::defaultCapacity());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
