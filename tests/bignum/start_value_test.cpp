#include <gtest/gtest.h>

#include "reference_algorithms.h"
#include "test_app.h"

namespace formulon::bignum {
namespace {

// The stand-in for the evaluator that the tests without an App use reads "k" formulas alike.
TEST(EngineStartValue, StandInMatchesTheEvaluator) {
  formulon::testing::TestApp test;
  for (const char* x :
       {"0.5000000000000000", "27.000000000000000", "2.0000000000000000000000000",
        "0.0001230000000000000000", "999.99999999999999999999", "0.000000000000000"}) {
    Text formula = Text("k") + x;
    EXPECT_EQ(test.app.big.hooks.floatOfText(formula),
              formulon::testing::cubeRootOfFormula(formula))
        << x;
  }
}
}  // namespace
}  // namespace formulon::bignum
