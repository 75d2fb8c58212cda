#include "core/factor_finder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bignum/digits.h"
#include "bignum/engine.h"
#include "child_processes.h"
#include "core/big_commands.h"
#include "core/hooks.h"
#include "platform/child_process.h"
#include "scratch_dir.h"
#include "screen/layout.h"
#include "screen/screen_rows.h"
#include "test_app.h"

namespace formulon {
namespace {

using testing::childProcesses;
using testing::TestApp;

// One Ctrl+Enter on the command line: the answer factorCommand returns for the line below it.
Text factor(TestApp& t, const Text& line) {
  t.app.sheet.line(0) = line;
  t.app.sheet.line(1) = "= ... ";
  t.app.state.lastLine = 1;
  t.app.state.currentLine = 1;
  return factorCommand(t.app);
}

// The factor finder as a literal trial division, with every division, comparison and addition done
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
    if (n.find('-') != Text::npos) return " Remove minus sign";
    const Text startB = b;
    Text remainder;
    Text q = calc(n, '/', b, remainder);
    if (remainder == " :0") return q == "1" ? b + "*" + c + " 'No more factors" : found(q, b, c);
    Text s = calc("", 'q', n, remainder);
    if (s.find('.') != Text::npos && s.find('.') > 0) s = s.substr(0, s.find('.'));
    if (bignum::digitCompare(s, b) == bignum::DigitOrder::Less)
      return n + "*" + c + " 'No more factors";
    int countdown = 1000;
    if (bignum::digitCompare(b, "7") == bignum::DigitOrder::Less) {
      for (const char* small : {"3", "5"}) {
        if (bignum::digitCompare(b, small) == bignum::DigitOrder::Less) b = small;
        q = calc(n, '/', b, remainder);
        if (remainder == " :0") return found(q, b, c);
      }
    }
    calc(b, '/', "6", remainder);
    const int mod6 = std::stoi(std::string(remainder.substr(2)));
    const int add[6] = {1, 4, 3, 2, 1, 2};
    int d = mod6 == 5 || mod6 == 0 ? 1 : -1;
    b = calc(b, '+', toText(std::to_string(add[mod6])), remainder);
    calc(b, '/', "5", remainder);
    const int mod5 = std::stoi(std::string(remainder.substr(2)));
    const int up[5] = {7, 9, 1, 3, 5};
    const int down[5] = {10, 2, 4, 6, 8};
    int w = d > 0 ? up[mod5] : down[mod5];
    bool floatCounting = b.size() < 16;
    double value = floatCounting ? std::stod(std::string(b)) : 0;
    Text candidate = b;
    const std::optional<std::uint64_t> smallN = machineWord(n);
    // Counting in floating point, the candidate's text is made from its float on every turn; here
    // it is made only where it is read, from the float it would have been made from.
    double divided = value;
    const auto candidateText = [&] { return floatCounting ? floatText(divided) : candidate; };
    for (;;) {
      if (floatCounting) divided = value;
      if (w != 7 && w != 10 && mayDivide(smallN, floatCounting, value)) {
        q = calc(n, '/', candidateText(), remainder);
        if (remainder == " :0") {
          if (q == "1") sound_.beep();
          return found(q, clean(candidateText()), c);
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
        if (bignum::digitCompare(s, clean(candidateText())) == bignum::DigitOrder::Less) {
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
  // The engine's division tells whether a candidate divides N; while N fits 64 bits and the
  // candidate is counted in floating point, their remainder tells the same much sooner.
  static std::optional<std::uint64_t> machineWord(const Text& digits) {
    if (digits.empty() || digits.size() > 18) return std::nullopt;
    return std::stoull(std::string(digits));
  }
  static bool mayDivide(std::optional<std::uint64_t> n, bool floatCounting, double candidate) {
    return !n || !floatCounting || *n % static_cast<std::uint64_t>(candidate) == 0;
  }
  // numberText of a whole number below 10^16: a blank and its digits.
  static Text floatText(double value) {
    return " " + toText(std::to_string(static_cast<long long>(value)));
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
  Text line;
  Text answer;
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
      {"f-0", " Remove minus sign", {}},
      {"fabc", " No number to factor", {}},
      {"f12abc", "f6*2*1", {}},     // letters are dropped from the number
      {"f12*0", "f6*2*1", {}},      // a start divisor of 0 cleans to nothing and becomes 2
      {"f12*003", "f4*3*003", {}},  // C is kept as written
      {"f12*2.5", " Remove decimal point", {}},
      {"f12*-3", " Remove minus sign", {}},
      {"f12-5", " Remove minus sign", {}},
      {"f--12", " Remove minus sign", {}},
      {"f12*17", "12*17 'No more factors", {}},  // a start divisor larger than N
      {"f-12", " Remove minus sign", {}},
      {"f-7", " Remove minus sign", {}},
      {"f-3*2*2*1", " Remove minus sign", {}},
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

// Every answer line, and every sound, of the fast path equals the literal trial division's.
TEST(FactorCommand, AgreesWithTheTextAlgorithm) {
  std::vector<Text> lines;
  for (int n = 2; n <= 150; ++n) lines.push_back("f" + toText(std::to_string(n)));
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
      // From a start above a prime factor, the first candidate that divides may be composite.
      "f1001*12",
      "f1001*14",
      "f1001*78",
      "f77077*50",  // 7^2 11^2 13: 77 before 91 and 121
      "f10403*102",
      "f1062961*1000",  // 1031^2: the square lies beyond the bound
      "f7420738134810*20",
      "f614889782588491410*61",
      "f9699690*18",
      // S just below the first candidate of a block: counted in floating point, the progress
      // point shows the candidate 2 or 4 below it, which does not pass S, and the next block
      // still runs.
      "f3601318320*7",
      "f65028065625",
  };
  lines.insert(lines.end(), chosen.begin(), chosen.end());
  // A prime factor of every residue class modulo 30 that the wheel divides by, from start
  // divisors of every class modulo 30, so that every alignment and wheel position is taken.
  for (int p : {331, 337, 313, 347, 349, 353, 359, 367, 373, 379, 383, 389, 397, 401, 409, 419}) {
    for (int b = 6; b < 36; ++b) {
      lines.push_back("f" + toText(std::to_string(p * 1000003LL)) + "*" +
                      toText(std::to_string(b)));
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

// Thousands of commands on random numbers up to 12 digits, from every kind of start divisor: the
// answers and sounds of the finder equal those of the trial division carried out to the end.
TEST(FactorCommand, RandomNumbersAgreeWithTheTrialDivision) {
  std::mt19937_64 random(20240611);
  const auto below = [&](std::uint64_t limit) {
    return std::uniform_int_distribution<std::uint64_t>(0, limit - 1)(random);
  };
  // Numbers of every length, and products of two or three factors, with composite divisors.
  const auto randomN = [&]() -> std::uint64_t {
    std::uint64_t scale = 1;
    for (std::uint64_t digits = 1 + below(12); digits > 1; --digits) scale *= 10;
    switch (below(3)) {
      case 0:
        return scale + below(9 * scale);
      case 1:
        return (2 + below(1000000)) * (2 + below(1000000));
      default:
        return (2 + below(10000)) * (2 + below(10000)) * (2 + below(10000));
    }
  };
  const auto randomStart = [&](std::uint64_t n) -> Text {
    const std::uint64_t root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
    switch (below(8)) {
      case 0:
        return "";
      case 1:
        return "*1";
      case 2:
        return "*" + toText(std::to_string(n));
      case 3:
        return "*" + toText(std::to_string(root + below(5000)));  // around and above the root
      case 4:
        return "*" + toText(std::to_string(2 + below(100))) + "*7*1";
      case 5:
        return "*" + toText(std::to_string(6 * (1 + below(50000))));  // composite
      default:
        return "*" + toText(std::to_string(2 + below(root + 1)));
    }
  };
  for (int i = 0; i < 3000; ++i) {
    const std::uint64_t n = randomN();
    const Text line = (below(10) == 0 ? "f-" : "f") + toText(std::to_string(n)) + randomStart(n);
    SCOPED_TRACE(line);
    TestApp fast;
    TestApp reference;
    ASSERT_EQ(factor(fast, line), ReferenceFinder(reference).run(line));
    ASSERT_EQ(fast.sounds(), reference.sounds());
  }
}

// Numbers far beyond what trial division could finish, with the answers it would give.
TEST(FactorCommand, AnswersFromTheFactorisation) {
  const Text p40 = "3141592653589793238462643383279502884493";
  expectAnswers({
      // Products of two primes of 10, 15, 20 and 30 digits.
      {"f8539734250799242291", "f3141592661*2718281831*1", {}},
      {"f85397342226758191544988547813", "f314159265359057*271828182845909*1", {}},
      {"f853973422267356708801755307227067758023",
       "f31415926535897932429*27182818284590452387*1",
       {}},
      {"f85397342226735670654635508790584112503020721253533098926191",
       "f314159265358979323846264338521*271828182845904523536028747271*1",
       {}},
      // A prime of 40 digits: the bound ends the search at its first progress point past 10^20.
      {"f" + p40, p40 + " 'No factors over 2", {"tone 2400 0.2"}},
      // Prime powers: from a start above the prime, the first divisor reached is its square.
      {"f1000015000090000270000405000243", "f1000012000054000108000081*1000003*1", {}},
      {"f1000015000090000270000405000243*1000004",
       "f1000009000027000027*1000006000009*1000004",
       {}},
      // Only factors 2 and 3 left: no candidate of the wheel divides.
      {"f31875973759370105192448*7",
       "31875973759370105192448 'No factors over 7",
       {"tone 2400 0.2"}},
      // Carmichael numbers, which pass Fermat's test for every base prime to them.
      {"f561", "f187*3*1", {}},
      {"f1729*5", "f247*7*5", {}},
      {"f1296000003697560003516447601114735321", "f2160000004107000001952251*600000000571*1", {}},
      {"f1296000003697560003516447601114735321*600000000572",
       "f1080000002054400000976981*1200000001141*600000000572",
       {}},
      // Two primes just above 10^6 and one of 40 digits: from a start between them, the product
      // of the two small ones comes first.
      {"f3141705751236340143724617569049102641541512533564807*1000034",
       "f" + p40 + "*1000036000099*1000034",
       {}},
  });
}

// The output and exit status of a shell command.
struct CommandRun {
  std::string out;
  int status = -1;
};
CommandRun run(const std::string& command) {
  FILE* output = ::popen(command.c_str(), "r");
  CommandRun result;
  if (output == nullptr) return result;
  char buffer[256];
  for (std::size_t n = 0; (n = std::fread(buffer, 1, sizeof buffer, output)) > 0;) {
    result.out.append(buffer, n);
  }
  result.status = ::pclose(output);
  return result;
}

// A copy of the program without its factorising helper: its trial division answers what the
// factorisation would have (here N = 1000003 times a prime of 40 digits), and it says once, where
// the user sees it, that it goes on without the helper: on standard error from the shell, on the
// status line of the sheet, in --version.
TEST(FactorCommand, WithoutItsHelperTheTrialDivisionAnswersWithANote) {
  testing::ScratchDir folder;
  std::filesystem::copy_file(FORMULON_BINARY, folder.path("formulon"));
  const std::string cd = "cd '" + folder.root() + "' && ";
  const std::string n = "3141602078367754007842358771209652723001653479";
  const std::string answer = "f3141592653589793238462643383279502884493*1000003*1\n";
  const std::string lookedFor = "looked for " + folder.path("formulon-factor") + " and " +
                                folder.path("../libexec/formulon/formulon-factor");

  const CommandRun shell = run(cd + "./formulon -b f" + n + " -b f" + n + " 2>&1");
  EXPECT_EQ(shell.status, 0);
  EXPECT_EQ(shell.out, "formulon: no factor helper (" + lookedFor +
                           "): f goes on by trial division alone, which is slow for large "
                           "numbers\n" +
                           answer + answer);

  EXPECT_EQ(run(cd + "./formulon --version").out,
            "formulon " FORMULON_VERSION "\nfactor helper: not found (" + lookedFor +
                "); f factorises by trial division alone\n");

  folder.write("WORK.FML", "ZQA=\r\nf" + n + "\r\n");
  folder.write("play.keys", "<C-enter><F10>");
  EXPECT_EQ(run(cd + "./formulon --keys play.keys --screen screen.txt WORK.FML").status, 0);
  const std::string screen = folder.read("screen.txt");
  EXPECT_NE(screen.find("No factor helper: trial division"), std::string::npos) << screen;
  EXPECT_NE(folder.read("WORK.FML").find("\r\n" + answer.substr(0, answer.size() - 1) + "\r\n"),
            std::string::npos);
}

struct EscapeCase {
  const char* name;
  Text line;
  std::vector<platform::Key> nowKeys;  // available to the search at once
  Text answer;
  Text progress;  // the progress line drawn at the first progress point
};

// The answer line (index 1, below the command line at the top of the sheet) as the page shows
// it: its text field spans columns 3 to sheetWidth of row 3.
constexpr int TextColumn = 3;
Text shownAnswerLine(TestApp& t) {
  Text shown = toText(
      testing::rowText(t.screen(), 0, 3, TextColumn, t.app.state.sheetWidth - TextColumn + 1));
  shown.erase(shown.find_last_not_of(' ') + 1);
  return shown;
}
Text visiblePart(TestApp& t, const Text& text) {
  return text.substr(0, static_cast<std::size_t>(t.app.state.sheetWidth - TextColumn + 1));
}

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
    screen::rebuildScreen(t.app);
    for (platform::Key key : c.nowKeys) t.keys().append(key, /*now=*/true);
    EXPECT_EQ(factor(t, c.line), c.answer);
    EXPECT_EQ(shownAnswerLine(t), visiblePart(t, c.progress));
    EXPECT_TRUE(t.keys().exhausted());
    EXPECT_TRUE(t.sounds().empty());
  }
}

// A number no factorisation finishes with quickly (two primes of 50 digits): the trial division
// goes on counting, Escape answers with the last candidate it reached, and the process that was
// factorising is ended with its folder.
TEST(FactorCommand, EscapeDuringALongFactorisation) {
  testing::ScratchDir temporary;
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before != nullptr ? before : "";
  ::setenv("TMPDIR", temporary.root().c_str(), 1);
  const Text n =
      "387298334620741688517926539978239961083292170534621239369775245031807611212018510243471032"
      "089090909";
  TestApp t;
  for (int point = 1; point < 40; ++point) t.keys().append(platform::Key::plain('x'), true);
  t.keys().append(platform::Key::plain(27), true);
  EXPECT_EQ(factor(t, "f" + n), n + "* 120005 'Last value tested");
  EXPECT_TRUE(t.sounds().empty());
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_TRUE(std::filesystem::is_empty(temporary.root()));
  if (before != nullptr) {
    ::setenv("TMPDIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

int threadsOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Threads:")) return std::stoi(line.substr(8));
  }
  return 0;
}

// A keyboard that looks at the factorising processes whenever the search reads a key, kills the
// first ones it sees, as something outside the program would, and answers Escape once the
// moment has come (or after half a minute).
class ChildWatchingKeyboard : public platform::HeadlessKeyboard {
 public:
  std::optional<platform::Key> readKey() override {
    for (pid_t pid : childProcesses()) {
      if (helpers.insert(pid).second && killed < helpersToKill) {
        ::kill(pid, SIGKILL);
        ++killed;
      }
      mostThreads = std::max(mostThreads, threadsOf(pid));
    }
    if (escaped || !(timeToEscape() || std::chrono::steady_clock::now() > deadline_)) {
      return std::nullopt;
    }
    escaped = true;
    return platform::Key::plain(platform::keycode::Escape);
  }

  int helpersToKill = 0;
  std::function<bool()> timeToEscape;
  std::set<pid_t> helpers;
  int killed = 0;
  int mostThreads = 0;
  bool escaped = false;

 private:
  std::chrono::steady_clock::time_point deadline_ =
      std::chrono::steady_clock::now() + std::chrono::seconds(30);
};

struct WatchedSearch {
  platform::HeadlessPlatform headless;
  ChildWatchingKeyboard keyboard;
  platform::Platform platform{headless.screen, keyboard, headless.sound, headless.clock};
  App app{platform};
  testing::ScratchDir temporary;
  std::optional<std::string> savedTemporary;

  WatchedSearch() {
    wireHooks(app);
    if (const char* before = std::getenv("TMPDIR")) savedTemporary = before;
    ::setenv("TMPDIR", temporary.root().c_str(), 1);
  }
  ~WatchedSearch() {
    if (savedTemporary) {
      ::setenv("TMPDIR", savedTemporary->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

  Text factor(const Text& n) {
    app.sheet.line(0) = "f" + n;
    app.sheet.line(1) = "= ... ";
    app.state.lastLine = 1;
    app.state.currentLine = 1;
    return factorCommand(app);
  }
  bool nothingLeft() {
    return childProcesses().empty() && platform::liveChildren() == 0 &&
           std::filesystem::is_empty(temporary.root());
  }
};

bool endsWithLastValue(const Text& answer, const Text& n) {
  return answer.starts_with(n + "* ") && answer.ends_with(" 'Last value tested");
}

// Two primes of 35 digits: the curves and then the sieve run on every core for seconds. Escape,
// once the helper runs on more than one thread, stops it and all its threads at once: no
// process is left, not even a zombie, and no folder.
TEST(FactorCommand, EscapeDuringAParallelSearchLeavesNoProcess) {
  const Text n = "3089139285751091060260289484405191448061705534213788360526416170435687";
  WatchedSearch search;
  const bool parallel = std::thread::hardware_concurrency() > 1;
  search.keyboard.timeToEscape = [&] {
    return !parallel ? !search.keyboard.helpers.empty() : search.keyboard.mostThreads > 1;
  };
  EXPECT_TRUE(endsWithLastValue(search.factor(n), n)) << search.app.sheet.line(1);
  EXPECT_EQ(search.keyboard.helpers.size(), 1u);
  if (parallel) {
    EXPECT_GT(search.keyboard.mostThreads, 1);
  }
  EXPECT_TRUE(search.nothingLeft());
}

// A helper killed mid-search is started once more; when that one is killed too, the trial
// division goes on alone, with the note, and Escape still answers.
TEST(FactorCommand, AKilledHelperIsStartedOnceMore) {
  const Text n =
      "387298334620741688517926539978239961083292170534621239369775245031807611212018510243471032"
      "089090909";
  WatchedSearch search;
  search.keyboard.helpersToKill = 2;
  search.keyboard.timeToEscape = [&] { return !search.app.statusNote.empty(); };
  EXPECT_TRUE(endsWithLastValue(search.factor(n), n));
  EXPECT_EQ(search.keyboard.helpers.size(), 2u);
  EXPECT_EQ(search.app.statusNote, "Helper failed: trial division");
  EXPECT_TRUE(search.nothingLeft());
}

// A keyboard that notes the answer line whenever the search reads a key: what a save at that
// moment (on an end signal) would store.
class WatchingKeyboard : public platform::HeadlessKeyboard {
 public:
  std::optional<platform::Key> readKey() override {
    if (app != nullptr) seen.push_back(app->sheet.line(1));
    return HeadlessKeyboard::readKey();
  }
  const App* app = nullptr;
  std::vector<Text> seen;
};

TEST(FactorCommand, WhileCountingTheSheetHoldsTheEscapeAnswer) {
  platform::HeadlessPlatform headless;
  WatchingKeyboard keyboard;
  platform::Platform platform{headless.screen, keyboard, headless.sound, headless.clock};
  App app(platform);
  wireHooks(app);
  screen::rebuildScreen(app);
  keyboard.app = &app;
  for (int point = 1; point < 6; ++point) keyboard.append(platform::Key::plain('x'), true);
  keyboard.append(platform::Key::plain(27), true);
  app.sheet.line(0) = "f1000000000000000003";
  app.sheet.line(1) = "= ... ";
  app.state.lastLine = 1;
  app.state.currentLine = 1;
  EXPECT_EQ(factorCommand(app), "1000000000000000003* 18005 'Last value tested");
  ASSERT_EQ(keyboard.seen.size(), 6u);
  EXPECT_EQ(keyboard.seen[0], "1000000000000000003* 3005 'Last value tested");
  for (const Text& line : keyboard.seen) {
    EXPECT_TRUE(line.starts_with("1000000000000000003* ") && line.ends_with(" 'Last value tested"))
        << line;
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
