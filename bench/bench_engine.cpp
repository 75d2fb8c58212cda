// The big-number engine on long operands. bench/compare_engine_bc.sh runs the same work in bc;
// `bench_engine --write-operands=DIR` writes the operands it uses, one file per operand.
#include <benchmark/benchmark.h>

#include <cmath>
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

// Targets: x of two 100,000-digit numbers <= 50 ms; 200,000 / 100,000 digits <= 100 ms;
// a 100,000-digit root <= 100 ms. Sizes: one digits argument each.
BENCHMARK(Multiply)->Arg(300)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Divide)->Arg(300)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SquareRoot)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(CubeRoot)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(Add)->Arg(100000)->Unit(benchmark::kMillisecond);

bool writeOperands(const std::string& directory) {
  for (std::size_t digits : {std::size_t{10000}, std::size_t{100000}}) {
    for (auto [op, name] : {std::pair{'*', "multiply"}, {'/', "divide"}, {'q', "root"}}) {
      Operands operands = operandsFor(op, digits);
      std::string stem = directory + "/" + name + "_" + std::to_string(digits);
      std::ofstream(stem + "_a") << operands.a << '\n';
      std::ofstream(stem + "_b") << operands.b << '\n';
    }
  }
  return true;
}

}  // namespace
}  // namespace formulon::bignum

int main(int argc, char** argv) {
  constexpr std::string_view WriteFlag = "--write-operands=";
  if (argc == 2 && std::strncmp(argv[1], WriteFlag.data(), WriteFlag.size()) == 0)
    return formulon::bignum::writeOperands(argv[1] + WriteFlag.size()) ? 0 : 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
