#include "bignum/factorization.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bignum/factor_job.h"
#include "bignum/word_factorization.h"
#include "platform/child_process.h"
#include "platform/files.h"
#include "scratch_dir.h"

namespace formulon::bignum {
namespace {

// A factorisation as "p^e*q", smallest prime first.
std::string written(const Factorization& factors) {
  std::string text;
  for (const PrimePower& factor : factors) {
    if (!text.empty()) text += "*";
    text += factor.prime.text(ZeroText::Digit);
    // An exponent of 1 is left out, and the number 1, which has no prime factors, gives an empty
    // text.
    if (factor.exponent > 1) text += "^" + std::to_string(factor.exponent);
  }
  return text;
}

// The temporary folder of a test, for the folders of the factorising processes.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    const char* before = std::getenv("TMPDIR");
    // The value is copied before setenv runs, since that call may invalidate the pointer from
    // getenv. hadValue_ keeps an unset variable apart from an empty one, so the destructor can
    // restore either state.
    if (before != nullptr) saved_ = before;
    hadValue_ = before != nullptr;
    ::setenv("TMPDIR", scratch_.root().c_str(), 1);
  }
  ~TemporaryFolder() {
    if (hadValue_) {
      ::setenv("TMPDIR", saved_.c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  bool empty() const { return std::filesystem::is_empty(scratch_.root()); }
  // The one folder of a factorising process, or "" when there is none.
  std::string jobFolder() const {
    // The order of a directory listing is not defined, so the answer is only definite while there
    // is at most one entry.
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.root())) {
      return entry.path().string();
    }
    return "";
  }

 private:
  testing::ScratchDir scratch_;
  std::string saved_;
  bool hadValue_ = false;
};

std::string factorHelper() {
  return factorHelperFor(platform::programDirectory());
}

bool noChildProcess() {
  // With WNOHANG a running child gives 0 and an ended one that nobody has waited for gives its
  // process id. Only -1 with ECHILD means that there is no child of either kind.
  return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// Waits as long as the condition needs, at most a minute.
template <class Condition>
bool eventually(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  // The condition is tried before the clock is looked at, so it is tested at least once, and one
  // that already holds costs no sleep.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The job's end, once it has one.
FactorJob::State finished(FactorJob& job) {
  // The answer of eventually is dropped on purpose: after a timeout the state is still Running,
  // and the caller's comparison fails on that.
  eventually([&] { return job.poll() != FactorJob::State::Running; });
  return job.poll();
}

// The factors of n as the factor finder gets them: at once below 2^64, from the helper beyond.
Factorization factorsOf(const char* n) {
  TemporaryFolder temporary;
  FactorJob job(BigInteger(n), factorHelper());
  EXPECT_EQ(finished(job), FactorJob::State::Done) << n;
  // The job still exists here, so its process and folder must be gone as soon as it is done, not
  // merely once it is destroyed.
  EXPECT_TRUE(noChildProcess());
  EXPECT_TRUE(temporary.empty());
  return job.result();
}

struct FactorCase {
  const char* name;
  const char* n;
  const char* factors;
};

TEST(FactorJob, ProvenPrimeFactors) {
  const std::vector<FactorCase> cases = {
      {"One", "1", ""},
      {"SmallPrimesOnly", "31875973759370105192448", "2^70*3^3"},
      {"TwoPrimesOf10Digits", "8539734250799242291", "2718281831*3141592661"},
      {"TwoPrimesOf15Digits", "85397342226758191544988547813", "271828182845909*314159265359057"},
      {"TwoPrimesOf20Digits", "853973422267356708801755307227067758023",
       "27182818284590452387*31415926535897932429"},
      {"PrimeOf40Digits", "3141592653589793238462643383279502884493",
       "3141592653589793238462643383279502884493"},
      {"PrimePower", "1000015000090000270000405000243", "1000003^5"},
      {"PowerOfASmallPrime", "555301780719716651739078936084111564372721", "3011^12"},
      {"CarmichaelNumber", "1296000003697560003516447601114735321",
       "600000000571*1200000001141*1800000001711"},
      // Three primes of 19 digits: the sieve splits off one of them (or the product of two),
      // and the parts are factorised in turn.
      {"ThreePrimesThroughTheSieve", "10542881661501184388215334344686532757016697978720045747",
       "1234567890123456817*2718281828459045269*3141592653589793239"},
      // Beyond the sieve's range the curves find the two small primes.
      {"BeyondTheSieve",
       "85397342226758191544988547813000000000000000000000000000000000000000768576080040823723904"
       "896930317",
       "271828182845909*314159265359057*"
       "1000000000000000000000000000000000000000000000000000000000000000000009"},
  };
  for (const FactorCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Factorization factors = factorsOf(c.n);
    EXPECT_EQ(written(factors), c.factors);
    EXPECT_EQ(product(factors), BigInteger(c.n));
  }
}

// The range includes low and excludes high: 77077 has the divisor 91 = 7 * 13, yet a search from
// 78 to 91 finds none. The divisor field is not compared when the outcome is None.
struct DivisorCase {
  const char* name;
  const char* n;
  std::uint64_t low;
  std::uint64_t high;
  DivisorInRange::Outcome outcome;
  std::uint64_t divisor;
};

TEST(SmallestDivisorIn, CompositeDivisorsCount) {
  using Outcome = DivisorInRange::Outcome;
  const std::vector<DivisorCase> cases = {
      {"SmallestPrimeInRange", "77077", 7, 1000, Outcome::Found, 7},  // 7^2 11^2 13
      {"APrimeSquare", "77077", 8, 1000, Outcome::Found, 11},
      {"CompositeBeforeTheNextPrime", "77077", 14, 1000, Outcome::Found, 49},
      {"ProductOfTwoPrimes", "77077", 50, 1000, Outcome::Found, 77},
      {"TheNumberItself", "77077", 50000, 100000, Outcome::Found, 77077},
      {"NoneBelowHigh", "77077", 78, 91, Outcome::None, 0},
      {"AbovePrimeFactors", "1000015000090000270000405000243", 1000004, 10000000000000,
       Outcome::Found, 1000006000009},
      {"OnlyOne", "1", 7, 100, Outcome::None, 0},
  };
  for (const DivisorCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DivisorInRange found =
        smallestDivisorIn(factorsOf(c.n), BigInteger(c.low), BigInteger(c.high));
    EXPECT_EQ(found.outcome, c.outcome);
    if (c.outcome == Outcome::Found) {
      EXPECT_EQ(found.divisor, BigInteger(c.divisor));
    }
  }
}

// Every divisor in range, tried one by one, against the search.
TEST(SmallestDivisorIn, AgreesWithTryingEveryNumber) {
  for (std::uint64_t n = 1; n < 3000; n += 7) {
    const Factorization factors = factorWord(n);
    for (std::uint64_t low = 2; low < n + 3; low += 5) {
      // Windows of 40 numbers start 5 apart, so the same divisor turns up at several places in a
      // window. For n = 8 they start at 2 and 7, and the answers are 2 and 8. Starts above n have
      // no divisor to find.
      const std::uint64_t high = low + 40;
      // 0 can mark "none" because the candidates start at 2.
      std::uint64_t expected = 0;
      for (std::uint64_t d = low; d < high && expected == 0; ++d) {
        if (n % d == 0) expected = d;
      }
      const DivisorInRange found = smallestDivisorIn(factors, BigInteger(low), BigInteger(high));
      SCOPED_TRACE(std::to_string(n) + " from " + std::to_string(low));
      if (expected == 0) {
        EXPECT_EQ(found.outcome, DivisorInRange::Outcome::None);
      } else {
        ASSERT_EQ(found.outcome, DivisorInRange::Outcome::Found);
        EXPECT_EQ(found.divisor, BigInteger(expected));
      }
    }
  }
}

// The product of the 60 primes from 7 on has 2^60 divisors; near its square root the search
// gives up instead of running for hours.
TEST(SmallestDivisorIn, GivesUpOnTooManyDivisors) {
  Factorization factors;
  for (std::uint64_t p = 7; factors.size() < 60; p += 2) {
    if (isPrimeWord(p)) factors.push_back({BigInteger(p), 1});
  }
  BigInteger low;
  // The factors are all different primes, so the divisors pair up as d and n / d around the root
  // and exactly half of them, 2^59, lie below it. An upper limit just above the root therefore
  // rules out little of the search.
  mpz_sqrt(low.get(), product(factors).get());
  BigInteger high = low;
  mpz_add_ui(high.get(), high.get(), 1000);
  EXPECT_EQ(smallestDivisorIn(factors, low, high).outcome,
            DivisorInRange::Outcome::TooManyDivisors);
}

// Two primes of 50 digits: no method here splits their product in reasonable time.
constexpr const char* HardNumber =
    "387298334620741688517926539978239961083292170534621239369775245031807611212018510243471032"
    "089090909";
// Two primes of 20 digits.
constexpr const char* TwentyDigitPrimes = "853973422267356708801755307227067758023";

TEST(FactorJob, AQuickNumberIsFactorisedAtOnceWithoutTheHelper) {
  TemporaryFolder temporary;
  // The empty helper path proves that no helper is needed, and the first poll must already report
  // the end.
  FactorJob job(BigInteger("8539734250799242291"), "");
  EXPECT_EQ(job.poll(), FactorJob::State::Done);
  EXPECT_EQ(written(job.result()), "2718281831*3141592661");
  EXPECT_TRUE(noChildProcess());
  EXPECT_TRUE(temporary.empty());
}

TEST(FactorJob, ALargerNumberIsFactorisedInAChildProcess) {
  TemporaryFolder temporary;
  FactorJob job(BigInteger(TwentyDigitPrimes), factorHelper());
  // The folder exists as soon as the constructor returns, before the first poll.
  EXPECT_FALSE(temporary.empty());
  EXPECT_EQ(finished(job), FactorJob::State::Done);
  EXPECT_EQ(written(job.result()), "27182818284590452387*31415926535897932429");
  EXPECT_TRUE(noChildProcess());
  EXPECT_TRUE(temporary.empty());
}

TEST(FactorJob, WithoutAHelperALargerNumberFails) {
  TemporaryFolder temporary;
  FactorJob job(BigInteger(TwentyDigitPrimes), "");
  EXPECT_EQ(job.poll(), FactorJob::State::Failed);
  EXPECT_TRUE(noChildProcess());
  EXPECT_TRUE(temporary.empty());
}

struct HelperCase {
  const char* name;
  std::string script;  // what the helper does; empty: there is no such file
  FactorJob::State state;
};

// The factors of a helper are taken only when its answer is whole and they check: they multiply
// back to the number, and they are primes in increasing order. A helper that breaks (it closes
// its output and lives on, writes without end, or dies) fails the job soon, without a wait for
// it to end, and is ended with its folder.
TEST(FactorJob, TakesOnlyAnAnswerThatChecks) {
  using State = FactorJob::State;
  const std::string factors = "printf '27182818284590452387 1\\n31415926535897932429 1\\n";
  const std::vector<HelperCase> cases = {
      {"CorrectFactors", factors + "end\\n'", State::Done},
      {"TheAnswerEndsEarly", factors + "'; exit 0", State::Failed},
      {"SomethingAfterTheEnd", factors + "end\\n7 1\\n'", State::Failed},
      {"NotTheNumber", "printf '7 1\\nend\\n'", State::Failed},
      {"ACompositeFactor", "printf '853973422267356708801755307227067758023 1\\nend\\n'",
       State::Failed},
      {"NotAscending", "printf '31415926535897932429 1\\n27182818284590452387 1\\nend\\n'",
       State::Failed},
      {"NotLines", "printf '27182818284590452387*31415926535897932429\\nend\\n'", State::Failed},
      {"Nothing", "exit 0", State::Failed},
      {"ClosesItsOutputAndSleeps", "exec >&-; exec sleep 600", State::Failed},
      {"WritesWithoutEnd", "exec yes 7", State::Failed},
      {"OneEndlessLine", "exec tr '\\0' 7 </dev/zero", State::Failed},
      {"KilledMidway", "kill -KILL $$", State::Failed},
      {"NoSuchFile", "", State::Failed},
  };
  testing::ScratchDir helpers;
  for (const HelperCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string helper = helpers.path(c.name);
    if (!c.script.empty()) {
      helpers.write(c.name, "#!/bin/sh\n" + c.script + "\n");
      ::chmod(helper.c_str(), 0700);
    }
    TemporaryFolder temporary;
    FactorJob job(BigInteger(TwentyDigitPrimes), helper);
    EXPECT_EQ(finished(job), c.state);
    EXPECT_TRUE(noChildProcess());
    EXPECT_TRUE(temporary.empty());
  }
}

// The helper sees none of the program's environment or open files, and runs in its folder.
TEST(FactorJob, TheHelperGetsACleanStart) {
  testing::ScratchDir helpers;
  const std::string seen = helpers.path("seen");
  helpers.write("looks",
                "#!/bin/sh\n{ [ -e /proc/$$/fd/50 ] && echo an open file\n"
                "[ -n \"$FORMULON_TEST_VARIABLE\" ] && echo its environment\n"
                "[ \"$(pwd)\" = \"$1\" ] || echo another folder; echo ran; } > " +
                    seen + "\n");
  ::chmod(helpers.path("looks").c_str(), 0700);
  TemporaryFolder temporary;
  ::setenv("FORMULON_TEST_VARIABLE", "1", 1);
  ASSERT_EQ(::dup2(STDIN_FILENO, 50), 50);
  {
    FactorJob job(BigInteger(TwentyDigitPrimes), helpers.path("looks"));
    EXPECT_EQ(finished(job), FactorJob::State::Failed);
  }
  ::close(50);
  ::unsetenv("FORMULON_TEST_VARIABLE");
  EXPECT_EQ(helpers.read("seen"), "ran\n");
}

// A helper that stops itself never answers; the job waits without blocking, and dropping it
// kills the stopped process and removes its folder.
TEST(FactorJob, AStoppedHelperIsKilledWithTheJob) {
  testing::ScratchDir helpers;
  helpers.write("stops", "#!/bin/sh\nkill -STOP $$\n");
  ::chmod(helpers.path("stops").c_str(), 0700);
  TemporaryFolder temporary;
  {
    FactorJob job(BigInteger(TwentyDigitPrimes), helpers.path("stops"));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
      job.waitFor(std::chrono::milliseconds(10));
      EXPECT_EQ(job.poll(), FactorJob::State::Running);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(platform::liveChildren(), 1);
  }
  EXPECT_EQ(platform::liveChildren(), 0);
  EXPECT_TRUE(noChildProcess());
  EXPECT_TRUE(temporary.empty());
}

TEST(FactorJob, DroppingTheJobEndsTheProcess) {
  TemporaryFolder temporary;
  {
    FactorJob job{BigInteger(HardNumber), factorHelper()};
    EXPECT_EQ(job.poll(), FactorJob::State::Running);
  }
  EXPECT_TRUE(noChildProcess());
  EXPECT_TRUE(temporary.empty());
}

// A program that ends while its job runs, its job's process with it: the kernel tells the helper,
// which removes its folder.
TEST(FactorJob, WhenTheProgramEndsTheProcessRemovesItsFolder) {
  TemporaryFolder temporary;
  const std::string helper = factorHelper();
  const pid_t program = ::fork();
  if (program == 0) {
    FactorJob job{BigInteger(HardNumber), helper};
    // Long enough for the helper to be under way with its handlers.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::_exit(job.poll() == FactorJob::State::Running ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(program, &status, 0), program);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(eventually([&] { return temporary.empty(); }));
}

struct PlaceCase {
  const char* name;
  std::vector<std::string> executables;  // under the root; the program is in bin/
  std::vector<std::string> otherFiles;
  std::string found;  // "" for none
};

TEST(FactorHelper, BesideTheProgramOrWhereItIsInstalled) {
  // The result is compared as text, so the ".." has to stay in the expected path.
  const std::string installed = "bin/../libexec/formulon/formulon-factor";
  const std::vector<PlaceCase> cases = {
      {"Beside", {"bin/formulon-factor"}, {}, "bin/formulon-factor"},
      {"Installed", {"libexec/formulon/formulon-factor"}, {}, installed},
      {"BesideFirst",
       {"bin/formulon-factor", "libexec/formulon/formulon-factor"},
       {},
       "bin/formulon-factor"},
      {"NotExecutable", {}, {"bin/formulon-factor", "libexec/formulon/formulon-factor"}, ""},
      {"Nowhere", {}, {}, ""},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir root;
    // Both folders exist in every case, so a case without a result is decided by the files alone.
    // The path through "bin/.." also needs bin to be there.
    std::filesystem::create_directories(root.path("bin"));
    std::filesystem::create_directories(root.path("libexec/formulon"));
    for (const std::string& file : c.otherFiles) root.write(file, "");
    for (const std::string& file : c.executables) {
      root.write(file, "");
      ::chmod(root.path(file).c_str(), 0700);
    }
    // No result is the empty text itself, which must not be turned into a path under the root.
    EXPECT_EQ(factorHelperFor(root.path("bin/")), c.found.empty() ? "" : root.path(c.found));
  }
  EXPECT_EQ(factorHelperFor(""), "");
}

}  // namespace
}  // namespace formulon::bignum
