#include "eval/functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "eval/eval_fixture.h"

namespace formulon::eval {
namespace {

using testing::EvalFixture;
using testing::Sounds;

// The factorial of non-integers and of large integers goes through lnGamma, which is computed
// with 20-digit decimals: compared to 12 digits.
bool nearly(double actual, double expected) {
  return std::fabs(actual - expected) <= 1e-12 * std::fabs(expected);
}

struct FactorialCase {
  const char* formula;
  double value;
  double f;  // register f afterwards (x is 1.5, f starts empty)
  Sounds sounds;
};

// The exact product is compared exactly, the gamma path to 12 digits.
enum class Path { Exact, Gamma };

void expectFactorials(std::initializer_list<FactorialCase> cases, Path path) {
  for (const FactorialCase& c : cases) {
    EvalFixture f;
    f.x = 1.5;
    const double value = f.evaluate(std::string(c.formula));
    if (path == Path::Exact) {
      EXPECT_EQ(value, c.value) << c.formula;
    } else {
      EXPECT_TRUE(nearly(value, c.value)) << c.formula << " gave " << value;
    }
    EXPECT_EQ(f.app().registers.regF, c.f) << c.formula;
    EXPECT_EQ(f.sounds(), c.sounds) << c.formula;
  }
}

TEST(Factorial, ExactProductOfWholeNumberLiterals) {
  expectFactorials(
      {
          {"5!", 120, EmptyValue, {}},
          {"0!", 1, EmptyValue, {}},
          {"20!", 2432902008176640000.0, EmptyValue, {}},
          {"3!+1", 7, EmptyValue, {}},
          {"h5!", 120, EmptyValue, {}},
      },
      Path::Exact);
}

TEST(Factorial, GammaPathForFractionsOperandsAndLargeLiterals) {
  expectFactorials(
      {
          {"5.0!", 120, EmptyValue, {}},
          {"(5)!", 120, EmptyValue, {}},
          {"0.0!", 1, EmptyValue, {}},
          {"2.5!", 3.323350970447842, EmptyValue, {}},
          {"(-0.5)!", std::sqrt(std::numbers::pi), EmptyValue, {}},
          {"(-3)!", 6, EmptyValue, {}},
          {"2x!", 6, EmptyValue, {}},  // the factorial of the running product 2x
          {"121!", 8.094298525273444, 200, {"beep"}},
          {"200!", 7.886578673647905, 374, {"beep"}},
          {"(200)!", 7.886578673647905, 374, {"beep"}},
      },
      Path::Gamma);
}

TEST(Factorial, NothingWhenTextMemoryIsShort) {
  EvalFixture f;
  // Leave 5000 bytes of the text pool free; the memory-full screen that then shows waits for Esc.
  formulon::testing::ScopedTextMemory pool(1 << 20);
  formulon::testing::leaveFreeTextMemory(f.app().sheet.line(1), 5000);
  f.test.keys().append(platform::Key::plain(platform::keycode::Escape));
  double value = 2.5;
  double result = 0;
  double exponent = 0;
  factorial(f.app(), value, 1, 10, result, exponent);
  EXPECT_EQ(value, 2.5);
  EXPECT_EQ(result, 0);
}

TEST(Factorial, InterruptedCalculationStops) {
  const struct {
    double fractionFlag;
    double value;
    double valueAfter;
    double resultAfter;
    Sounds sounds;
  } cases[] = {
      {1, 2.5, 2.5, 0, {}},    // the gamma path changes nothing
      {0, 5, 1, 1, {"beep"}},  // the exact product stops after its first factor
  };
  for (const auto& c : cases) {
    EvalFixture f;
    f.app().state.interrupted = 1;
    double value = c.value;
    double result = 0;
    double exponent = 0;
    factorial(f.app(), value, c.fractionFlag, 10, result, exponent);
    EXPECT_EQ(value, c.valueAfter) << c.fractionFlag;
    EXPECT_EQ(result, c.resultAfter) << c.fractionFlag;
    EXPECT_EQ(f.sounds(), c.sounds) << c.fractionFlag;
  }
}

TEST(ClampedExp, LimitsTheExponentWithABeep) {
  EvalFixture f;
  EXPECT_EQ(clampedExp(f.app(), 1), std::exp(1.0));
  EXPECT_TRUE(f.sounds().empty());
  EXPECT_EQ(clampedExp(f.app(), 500), std::exp(231.0));
  EXPECT_EQ(clampedExp(f.app(), -500), std::exp(-231.0));
  EXPECT_EQ(f.sounds(), (Sounds{"beep", "beep"}));
}

}  // namespace
}  // namespace formulon::eval
