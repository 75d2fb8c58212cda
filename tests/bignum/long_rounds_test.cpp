
#include <optional>

#include "bignum/real.h"
#include "child_processes.h"
#include "function_fixture.h"
#include "platform/child_process.h"

namespace formulon::bignum::testing {
namespace {

// Rounds beyond LongestRoundHere bits run aside, in a forked process: 32,000 characters are past
// it for every function (the factorial's integer digits make its bits).
constexpr int LongLength = 32000;

enum class Function { Trig, Arc, Ln, Exp, Factorial };

struct LongCase {
  const char* name;
  Function function;
  char kind;  // of a trigonometric function or an arc
  const char* head;
  const char* interrupted;  // the answer after F1
};

const char* const Counting = "'Counting interrupted";
const char* const Calculation = "'Calculation was interrupted";

const LongCase LongCases[] = {
    {"sine", Function::Trig, 's', "31.", Counting},
    // Reflected at 180 degrees: a minus sign in front.
    {"cosine_reflected", Function::Trig, 'c', "-150.", Counting},
    {"tangent", Function::Trig, 'T', "100.", Counting},
    {"arc_sine", Function::Arc, 's', "-.3", Counting},
    {"arc_cosine", Function::Arc, 'c', ".9", Counting},
    {"arc_tangent", Function::Arc, 't', "2.", Counting},
    {"ln", Function::Ln, 0, "2.", Calculation},
    {"exp", Function::Exp, 0, "-1.", Calculation},
    // A mantissa and a power of ten.
    {"exp_reduced", Function::Exp, 0, "1234.", Calculation},
    {"factorial", Function::Factorial, 0, "7", Calculation},
};

class LongRoundsTest : public TrueValueTest {
 protected:
  // The hooks' way aside, counting how each use of it ended.
  int answered = 0;
  int stopped = 0;
  void countAside() {
    answered = 0;
    stopped = 0;
    context().hooks.runAside = [this](const auto& work, const auto& stop, std::size_t longest,
                                      Text& answer) {
      const platform::Aside end = platform::runAside(work, stop, longest, answer);
      answered += end == platform::Aside::Answered ? 1 : 0;
      stopped += end == platform::Aside::Stopped ? 1 : 0;
      return end;
    };
  }

  // The head followed by random digits; the factorial's are the integer digits of a half.
  Text argument(const LongCase& c, int length) {
    if (c.function != Function::Factorial) return withDigits(c.head, length);
    Text integer = withDigits(c.head, length - 1);
    integer.erase(integer.find('.'), 1);
    return integer + ".5";
  }

  Text answer(const LongCase& c, const Text& x) {
    switch (c.function) {
      case Function::Trig:
        return trig(x, c.kind);
      case Function::Arc:
        return arc(c.kind, x);
      case Function::Ln:
        return ln(x);
      case Function::Exp:
        return exp(x);
      case Function::Factorial:
        return bigFactorial(context(), x);
    }
    return {};
  }

  // The true value's cut; none is at hand for the factorial.
  std::optional<Text> truth(const LongCase& c, const Text& x) {
    switch (c.function) {
      case Function::Trig:
        return trueTrig(c.kind, x).text;
      case Function::Arc:
        return trueArc(c.kind, x).text;
      case Function::Ln:
        return trueLn(x).text;
      case Function::Exp:
        return trueExp(x).text;
      case Function::Factorial:
        break;
    }
    return std::nullopt;
  }

  void expectNoChildLeft() {
    EXPECT_TRUE(formulon::testing::childProcesses().empty());
    EXPECT_EQ(platform::liveChildren(), 0);
  }
};

// Run aside, run here (no way aside), or here after the way aside failed: the same answer, the
// true value's cut.
TEST_F(LongRoundsTest, AnswersAsideAreThoseOfRoundsHere) {
  for (const LongCase& c : LongCases) {
    const Text x = argument(c, LongLength);
    countAside();
    const Text aside = answer(c, x);
    EXPECT_EQ(answered, 1) << c.name << ": the rounds did not run aside";
    context().hooks.runAside = nullptr;
    EXPECT_EQ(answer(c, x), aside) << c.name;
    context().hooks.runAside = [](const auto&, const auto&, std::size_t, Text&) {
      return platform::Aside::NotRun;
    };
    EXPECT_EQ(answer(c, x), aside) << c.name;
    if (const std::optional<Text> expected = truth(c, x)) {
      EXPECT_EQ(aside, *expected) << c.name;
    }
    expectNoChildLeft();
  }
}

// F1 at the first poll aside (the first poll, the cleaning of the argument, comes before): the
// child is killed and reaped, and the function answers as F1 makes it.
TEST_F(LongRoundsTest, F1AsideEndsTheFunction) {
  for (const LongCase& c : LongCases) {
    // Long enough that the child cannot answer before the first poll.
    const Text x = argument(c, 10 * LongLength);
    countAside();
    context().clearInterrupted();
    pressF1AtPoll(2);
    EXPECT_EQ(answer(c, x), c.interrupted) << c.name;
    EXPECT_EQ(stopped, 1) << c.name;
    expectNoChildLeft();
  }
}

}  // namespace
}  // namespace formulon::bignum::testing
