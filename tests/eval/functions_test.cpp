#include "eval/functions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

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
  // Leave 5000 bytes of the text pool free: fewer than a long calculation needs.
  formulon::testing::ScopedTextMemory pool(1 << 20);
  formulon::testing::leaveFreeTextMemory(f.app().sheet.line(1), 5000);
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

// The power as a coprocessor computes it: ln|b|, the product with the exponent and e^x in the
// 80-bit format, rounded to 64 bits once at the end.
double extendedPower(double base, double exponent) {
  const long double x =
      std::clamp(std::log(std::fabs(static_cast<long double>(base))) * exponent, -231.0L, 231.0L);
  const double magnitude = static_cast<double>(std::exp(x));
  return base < 0 && std::fmod(exponent, 2) != 0 ? -magnitude : magnitude;
}

const double AboveFloor = std::nextafter(1e-99, 1.0);

struct PowerCase {
  double base;
  double exponent;
};

TEST(Power, IsTheExtendedPowerRoundedOnce) {
  const PowerCase cases[] = {
      {2, 0.5},       {3, 0.5},        {10, 0.5},        {27, 1.0 / 3},   {1000, 1.0 / 3},
      {125, 1.0 / 3}, {7, 19},         {9, 17},          {11, 21},        {1.5, 2.5},
      {0.3, 7},       {123.456, -3.7}, {-27, 3},         {-1.1, -9},      {2, 1000},
      {10, 101},      {0.5, 400},      {AboveFloor, -1}, {AboveFloor, 1}, {1e-98, -2.25},
      {1e200, 1.15},  {1e200, -1.2},   {-1e-98, 3},      {3, -210.5},
  };
  for (const PowerCase& c : cases) {
    EvalFixture f;
    EXPECT_EQ(power(f.app(), c.base, c.exponent), extendedPower(c.base, c.exponent))
        << c.base << "^" << c.exponent;
  }
}

// Every power whose value is an integer below 2^53 or a power of two is exact, as are the
// square and fourth roots of perfect powers and the decimal powers of ten.
TEST(Power, ExactWhereTheValueIsRepresentable) {
  EvalFixture f;
  App& app = f.app();
  for (int base = 2; base <= 12; ++base) {
    double exact = 1;
    for (int exponent = 0; exact * base < 0x1p53; ++exponent) {
      EXPECT_EQ(power(app, base, exponent), exact) << base << "^" << exponent;
      EXPECT_EQ(power(app, -base, exponent), exponent % 2 == 0 ? exact : -exact)
          << -base << "^" << exponent;
      EXPECT_EQ(power(app, exact * exact, 0.5), exact) << exact * exact << "^0.5";
      if (exact < 0x1p13) {
        EXPECT_EQ(power(app, exact * exact * exact * exact, 0.25), exact) << exact << "^4^0.25";
      }
      exact *= base;
    }
  }
  for (int exponent = -333; exponent <= 333; ++exponent) {  // within the clamp
    EXPECT_EQ(power(app, 2, exponent), std::ldexp(1.0, exponent)) << "2^" << exponent;
    const int half = exponent / 2;
    EXPECT_EQ(power(app, 0.25, half), std::ldexp(1.0, -2 * half)) << "0.25^" << half;
  }
  // 10^k is the 64-bit float nearest to it, as a literal 1Ek reads: exactly 10^k up to 10^22.
  for (int k = -20; k <= 22; ++k) {
    const double nearest = std::strtod(("1e" + std::to_string(k)).c_str(), nullptr);
    EXPECT_EQ(power(app, 10, k), nearest) << "10^" << k;
    EXPECT_EQ(power(app, 10, k), extendedPower(10, k)) << "10^" << k;
  }
  EXPECT_TRUE(f.sounds().empty());
}

TEST(Power, ClampsTheExtendedExponentWithABeep) {
  const struct {
    double base;
    double exponent;
    double expected;
    Sounds sounds;
  } cases[] = {
      {2, 333, 0x1p333, {}},  // ln 2 x 333 is 230.8
      {2, 334, static_cast<double>(std::exp(231.0L)), {"beep"}},
      {2, -333, 0x1p-333, {}},
      {2, -334, static_cast<double>(std::exp(-231.0L)), {"beep"}},
      {-2, 335, -static_cast<double>(std::exp(231.0L)), {"beep"}},
      {10, 300, static_cast<double>(std::exp(231.0L)), {"beep"}},
      {1e-99, 2, 0, {}},  // a base at the floor gives 0
      {-1e-99, 3, 0, {}},
      {-8, 1.0 / 3, -extendedPower(8, 1.0 / 3), {"beep"}},  // not an integer: negated, a beep
  };
  for (const auto& c : cases) {
    EvalFixture f;
    EXPECT_EQ(power(f.app(), c.base, c.exponent), c.expected) << c.base << "^" << c.exponent;
    EXPECT_EQ(f.sounds(), c.sounds) << c.base << "^" << c.exponent;
  }
}

TEST(ClampedExp, EdgesOfTheClamp) {
  EvalFixture f;
  EXPECT_EQ(clampedExp(f.app(), 231), static_cast<double>(std::exp(231.0L)));
  EXPECT_EQ(clampedExp(f.app(), -231), static_cast<double>(std::exp(-231.0L)));
  EXPECT_TRUE(f.sounds().empty());
  EXPECT_EQ(clampedExp(f.app(), std::nextafter(231.0, 232.0)),
            static_cast<double>(std::exp(231.0L)));
  EXPECT_EQ(f.sounds(), (Sounds{"beep"}));
}

// What the show command writes for the powers that came out a last digit off when each step was
// rounded to 64 bits.
TEST(Power, ShownAsTheirExactValues) {
  const struct {
    const char* formula;
    const char* shown;
  } cases[] = {
      {"(-2)^3?", "(-2)^3?d'= -8"},
      {"3^2?", "3^2?d'=  9"},
      {"7^3?", "7^3?d'=  343"},
      {"10^15?", "10^15?d'=  1000000000000000"},
      {"10^-3?", "10^-3?d'=  1E-003"},
      {"2^63?h", "2^63?h'=  8000000000000000"},
      {"2^0.5?", "2^0.5?d'=  1.414213562373095"},
      {"e1?", "e1?d'=  2.718281828459045"},
  };
  for (const auto& c : cases) {
    EvalFixture f;
    Text text = c.formula;
    f.evaluate(text);
    EXPECT_EQ(text, c.shown);
  }
}

}  // namespace
}  // namespace formulon::eval
