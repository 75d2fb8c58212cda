#include "core/factor_finder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bignum/digits.h"
#include "bignum/engine.h"
#include "core/big_commands.h"
#include "test_app.h"

namespace formulon {
namespace {

using testing::TestApp;

// One Ctrl+Enter on the command line: the answer factorCommand returns for the line below it.
Text factor(TestApp& t, const Text& line) {
  t.app.sheet.line(0) = line;
  t.app.sheet.line(1) = "= ... ";
  t.app.state.lastLine = 1;
  t.app.state.currentLine = 1;
  return factorCommand(t.app);
}

// The factor finder step by step as described, with every division, comparison and addition done
// by the big-number engine on texts, and candidates below 10^15 counted as 64-bit floats.
class ReferenceFinder {
 public:
  explicit ReferenceFinder(TestApp& t) : app_(t.app), sound_(t.app.sound()) {}

  Text run(const Text& line) {
    const std::size_t star = line.find('*');
    Text c = star == Text::npos ? Text() : line.substr(star + 1);
    Text b = clean(c.substr(0, c.find('*')));
    if (b.empty() || b == "1") {
      b = "2";
      c = "1";
    }
    const Text n = clean(line.substr(0, star));
    if (n.find('.') != Text::npos) return " Remove decimal point";
    const Text startB = b;
    Text remainder;
    Text q = calc(n, '/', b, remainder);
    if (remainder == " :0") return q == "1" ? b + "*" + c + " 'No more factors" : found(q, b, c);
    Text s = calc("", 'q', n, remainder);
    if (s.find('.') != Text::npos && s.find('.') > 0) s = s.substr(0, s.find('.'));
    if (bignum::digitCompare(s, b) == -1) return n + "*" + c + " 'No more factors";
    int countdown = 1000;
    if (bignum::digitCompare(b, "7") == -1) {
      for (const char* small : {"3", "5"}) {
        if (bignum::digitCompare(b, small) == -1) b = small;
        q = calc(n, '/', b, remainder);
        if (remainder == " :0") return found(q, b, c);
      }
    }
    calc(b, '/', "6", remainder);
    const int mod6 = std::stoi(remainder.substr(2));
    const int add[6] = {1, 4, 3, 2, 1, 2};
    int d = mod6 == 5 || mod6 == 0 ? 1 : -1;
    b = calc(b, '+', std::to_string(add[mod6]), remainder);
    calc(b, '/', "5", remainder);
    const int mod5 = std::stoi(remainder.substr(2));
    const int up[5] = {7, 9, 1, 3, 5};
    const int down[5] = {10, 2, 4, 6, 8};
    int w = d > 0 ? up[mod5] : down[mod5];
    bool floatCounting = b.size() < 16;
    double value = floatCounting ? std::stod(b) : 0;
    Text candidate = b;
    for (;;) {
      if (floatCounting) candidate = floatText(value);
      if (w != 7 && w != 10) {
        q = calc(n, '/', candidate, remainder);
        if (remainder == " :0") {
          if (q == "1") sound_.beep();
          return found(q, clean(candidate), c);
        }
      }
      w = w == 10 ? 1 : w + 1;
      if (floatCounting) {
        value += d > 0 ? 4 : 2;
      } else {
        candidate = calc(candidate, '+', d > 0 ? "4" : "2", remainder);
      }
      d = -d;
      if (--countdown == 0) {
        if (bignum::digitCompare(s, clean(candidate)) == -1) {
          sound_.tone(2400, 0.2);
          return n + " 'No factors over " + startB;
        }
        if (floatCounting && value > 999999999997777.0) {
          floatCounting = false;
          candidate = floatText(value);
        }
        countdown = 1000;
      }
    }
  }

 private:
  // numberText of a whole number below 10^16: a blank and its digits.
  static Text floatText(double value) {
    return " " + std::to_string(static_cast<long long>(value));
  }
  static Text found(const Text& q, const Text& p, const Text& c) {
    return "f" + q + "*" + p + "*" + c;
  }
  Text clean(const Text& text) { return bignum::cleanNumber(app_.big, text); }
  Text calc(const Text& a, char op, const Text& b, Text& remainder) {
    Text result;
    bignum::bigCalc(app_.big, a, op, b, ".", result, remainder);
    return result;
  }

  App& app_;
  platform::Sound& sound_;
};

struct AnswerCase {
  const char* line;
  const char* answer;
  std::vector<std::string> sounds;
};

void expectAnswers(const std::vector<AnswerCase>& cases) {
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.line);
    TestApp t;
    EXPECT_EQ(factor(t, c.line), c.answer);
    EXPECT_EQ(t.sounds(), c.sounds);
    EXPECT_EQ(t.app.registers.regF, 1);
  }
}

TEST(FactorCommand, DescribedSteps) {
  expectAnswers({
      {"f12", "f6*2*1", {}},
      {"f6*2*1", "f3*2*2*1", {}},
      {"f3*2*2*1", "3*2*2*1 'No more factors", {}},
      {"f49", "f7*7*1", {}},
      {"f7*7*1", "7*7*1 'No more factors", {}},
      {"f7", "f1*7*1", {"beep"}},
      {"f1*7*1", "1*7*1 'No more factors", {}},
      {"f12.5", " Remove decimal point", {}},
      {"f12,5", " Remove decimal point", {}},
      {"f1000003", "1000003 'No factors over 2", {"tone 2400 0.2"}},
      {"f35*5", "f7*5*5", {}},
      {"f5", "f1*5*1", {}},  // a quotient of 1 outside the wheel: no beep
      {"f1", "1*1 'No more factors", {}},
  });
}

TEST(FactorCommand, BadInput) {
  expectAnswers({
      {"f", " No number to factor", {}},
      {"f0", " No number to factor", {}},
      {"f-0", " No number to factor", {}},
      {"fabc", " No number to factor", {}},
      {"f12abc", "f6*2*1", {}},     // letters are dropped from the number
      {"f12*0", "f6*2*1", {}},      // a start divisor of 0 cleans to nothing and becomes 2
      {"f12*003", "f4*3*003", {}},  // C is kept as written
      {"f12*2.5", " Remove decimal point", {}},
      {"f12*-3", " Remove minus sign", {}},
      {"f12-5", " Remove minus sign", {}},
      {"f--12", " Remove minus sign", {}},
      {"f12*17", "12*17 'No more factors", {}},  // a start divisor larger than N
      {"f-12", "f-6*2*1", {}},
      {"f-3*2*2*1", "f-1*3*2*2*1", {}},
      {"f-1*3*2*2*1", "-1 'No factors over 3", {"tone 2400 0.2"}},
      {"f-7", "f-1*7*1", {}},
  });
}

TEST(FactorCommand, TheBigNumberCommandWritesTheAnswerBelow) {
  TestApp t;
  t.app.sheet.line(0) = "f12";
  t.app.state.lastLine = 0;
  bigNumberCommand(t.app, 'f');
  EXPECT_EQ(t.app.sheet.line(1), "f6*2*1");
  EXPECT_EQ(t.app.state.currentLine, 1);
  EXPECT_EQ(t.sounds(), std::vector<std::string>{"tone 2400 0.3"});
}

// Every answer line, and every sound, of the fast path equals the described algorithm's.
TEST(FactorCommand, AgreesWithTheTextAlgorithm) {
  std::vector<Text> lines;
  for (int n = 2; n <= 150; ++n) lines.push_back("f" + std::to_string(n));
  const std::vector<Text> chosen = {
      "f360",
      "f1001",
      "f9797",
      "f10403",
      "f7919023757",
      "f-9973",
      "f-10007",
      "f65521",
      "f7919*7",
      "f62710561",
      "f4901623585550463198463082357009",  // 7919 times a prime of 89 bits
      "f3106773040157945309203627995825388550718167818878368606068463",  // above 128 bits
      "f1" + Text(2999, '0') + "1",                                      // 17 divides it
      "f10000000000050291000000000306403*1000000000000000",  // counted as text from the start
      "f10000000000020431000000000124257*999999999997000",   // switches to text counting
      "f99999999999999999999*999999999999990",
      "f-0012",
      "f-49",
      "f-10403",
      "f100*11",
      "f91*8",
      "f2*2",
      "f25*5*7*1",
      "f1225*11",  // 25 and 35 are skipped, not divided
      "f625*7",
  };
  lines.insert(lines.end(), chosen.begin(), chosen.end());
  // A prime factor of every residue class modulo 30 that the wheel divides by, from start
  // divisors of every class modulo 30, so that every alignment and wheel position is taken.
  for (int p : {331, 337, 313, 347, 349, 353, 359, 367, 373, 379, 383, 389, 397, 401, 409, 419}) {
    for (int b = 6; b < 36; ++b) {
      lines.push_back("f" + std::to_string(p * 1000003LL) + "*" + std::to_string(b));
    }
  }
  for (const Text& line : lines) {
    SCOPED_TRACE(line);
    TestApp fast;
    TestApp reference;
    const Text answer = factor(fast, line);
    EXPECT_EQ(answer, ReferenceFinder(reference).run(line));
    EXPECT_EQ(fast.sounds(), reference.sounds());
  }
}

struct EscapeCase {
  const char* name;
  Text line;
  std::vector<platform::Key> nowKeys;  // available to the search at once
  Text answer;
  Text progress;  // the progress line drawn at the first progress point
};

TEST(FactorCommand, EscapeAtAProgressPoint) {
  const platform::Key esc = platform::Key::plain(27);
  const platform::Key other = platform::Key::plain('x');
  TestApp t0;
  const Text n = "555301780719716651739078936084111564372721";  // 3011^12
  const Text s = "745185735719435689561";
  Text root = "1";  // 3011^450; the search is on its square, of 3131 digits
  Text remainder;
  for (int k = 0; k < 450; ++k)
    bignum::bigCalc(t0.app.big, root, '*', "3011", ".", root, remainder);
  Text big;
  bignum::bigCalc(t0.app.big, root, '*', root, ".", big, remainder);
  const Text counting = ".. Counting, press ESC to exit.";
  const std::vector<EscapeCase> cases = {
      {"FloatCandidateWithItsBlank",
       "f1000000000000000003",
       {esc},
       "1000000000000000003* 3005 'Last value tested",
       "1000000000>  3005" + counting},
      {"OtherKeysAreDropped",
       "f1000000000000000003",
       {other, esc},
       "1000000000000000003* 6005 'Last value tested",
       "1000000000>  3005" + counting},
      {"SwitchToTextCountingKeepsTheCandidate",
       "f" + n + "*999999999997000",
       {esc},
       n + "* 1000000000000001 'Last value tested",
       s + ">  999999999999997" + counting},
      {"TextCountingAfterTheSwitch",
       "f" + n + "*999999999997000",
       {other, esc},
       n + "*1000000000003001 'Last value tested",
       s + ">  999999999999997" + counting},
      {"TextCountingFromTheStart",
       "f" + n + "*1000000000000000",
       {esc},
       n + "*1000000000003001 'Last value tested",
       s + "> 1000000000003001" + counting},
      {"ThousandsOfDigits",
       "f" + big,
       {esc},
       big + "* 3005 'Last value tested",
       root + ">  3005" + counting},
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestApp t;
    for (platform::Key key : c.nowKeys) t.keys().append(key, /*now=*/true);
    EXPECT_EQ(factor(t, c.line), c.answer);
    EXPECT_EQ(t.app.sheet.line(1), c.progress);
    EXPECT_TRUE(t.keys().exhausted());
    EXPECT_TRUE(t.sounds().empty());
  }
}

TEST(FactorCommand, F1ShowsTheHelpPageWithoutStoppingTheSearch) {
  TestApp t;
  t.keys().append(platform::Key::extended(platform::scan::F1), /*now=*/true);
  t.keys().append(platform::Key::plain(27));  // closes the help page, then read as Escape
  EXPECT_EQ(factor(t, "f1000000000000000003"), "1000000000000000003* 3005 'Last value tested");
  EXPECT_EQ(t.app.state.interrupted, 1);
}

TEST(FactorCommand, EscapeThroughTheBigNumberCommand) {
  TestApp t;
  t.app.sheet.line(0) = "f1000000000000000003";
  t.app.state.lastLine = 0;
  t.keys().append(platform::Key::plain(27), /*now=*/true);
  bigNumberCommand(t.app, 'f');
  EXPECT_EQ(t.app.sheet.line(1), "1000000000000000003* 3005 'Last value tested");
  EXPECT_EQ(t.sounds(), std::vector<std::string>{"tone 2400 0.3"});
}

// A whole factorisation, one Ctrl+Enter per answer line.
TEST(FactorCommand, AChainOfAnswersEndsWithNoMoreFactors) {
  TestApp t;
  Text line = "f5040";
  std::vector<Text> answers;
  while (line[0] == 'f' && answers.size() < 20) {
    line = factor(t, line);
    answers.push_back(line);
  }
  EXPECT_EQ(answers,
            (std::vector<Text>{"f2520*2*1", "f1260*2*2*1", "f630*2*2*2*1", "f315*2*2*2*2*1",
                               "f105*3*2*2*2*2*1", "f35*3*3*2*2*2*2*1", "f7*5*3*3*2*2*2*2*1",
                               "7*5*3*3*2*2*2*2*1 'No more factors"}));
}

}  // namespace
}  // namespace formulon
