// formulon-factor FOLDER N: the prime factorisation of N >= 1 on standard output, in the form
// bignum/factor_wire.h gives. The factor finder runs it in a child process for numbers beyond 64
// bits and kills it on Escape: the methods below cannot be interrupted, and the libraries they
// need would slow every start of the program.
//
// The method by size and shape, each chosen where it measured fastest on this kind of machine:
// - below 44 digits, or up to 91 digits on fewer than three cores, PARI's factorint (trial
//   division, Pollard rho, SQUFOF, ECM, its quadratic sieve), in this process in a millisecond's
//   start;
// - otherwise, from 44 digits on, rounds of GMP-ECM curves on every core for factors of up to a
//   third of the digits (a small prime times a large one splits here), then up to 91 digits
//   FLINT's quadratic sieve on every core (src/factor_sieve.cpp; FLINT is loaded only then:
//   loading it costs more than a small number's whole factorisation), from 80 digits with deeper
//   and deeper rounds of curves on one core in six beside it, until one of them splits the
//   number; beyond 91 digits those rounds on every core;
// - every part that passes BPSW is taken as prime, as gp's factorint takes it, and a prime N is
//   also proven prime (PARI's isprime, APRCL).
// FOLDER is a folder made for this run, where the sieve keeps its relations file; the helper
// removes it with whatever is in it when SIGTERM (which the kernel sends when the program that
// started it ends), SIGHUP or SIGINT ends it.
// Exit status: 0 with the factors written, 1 when they could not be, 2 for a usage error.
#include <ecm.h>
#include <gmp.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bignum/factor_wire.h"
#include "factor_sieve.h"
#include "platform/child_process.h"

// After the standard headers: PARI's macros would clash with theirs.
#include <pari/pari.h>

namespace {

namespace wire = formulon::bignum::wire;
using formulon::FlintSieve;

constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// PARI's stack starts small and may grow to the limit (address space only until it is used): the
// quadratic sieve of a large number needs hundreds of megabytes.
constexpr std::size_t StackStart = std::size_t{1} << 23;
constexpr std::size_t StackLimit = std::size_t{1} << 33;
// The table of small primes PARI makes at start: a larger one takes longer to make than its
// trial division saves.
constexpr ulong PrimeTableLimit = 65557;

// From this many digits on, FLINT's sieve on every core beats PARI's on one (15 cores: 42 digits
// 41 ms against 29 ms, 44 digits 42 ms against 55 ms, 48 digits 58 ms against 148 ms)...
constexpr std::size_t SieveFrom = 44;
// ... given this many cores. On one core PARI's sieve takes half the time of FLINT's (60 digits:
// 1.9 s against 3.8 s); on two they are about even (2.05 s against 1.93 s), on three FLINT's is
// ahead from 44 digits on (60 digits: 1.43 s).
constexpr unsigned SieveFromThreads = 3;
// FLINT's sieve is tuned up to 91 digits.
constexpr std::size_t SieveUpTo = 91;
// From this many digits on, one thread of curves for this many threads runs beside the sieve:
// there the sieve takes minutes and the curves find a factor of 25 to 35 digits long before it
// ends. Below, the sieve ends first, and the threads are worth more to it (70 digits: 2.0 s
// without the curves, 2.15 s with one thread of them, 2.27 s with two).
constexpr std::size_t CurvesBesideTheSieveFrom = 80;
constexpr unsigned ThreadsPerCurveThread = 6;

}  // namespace

// PARI's start expands its default search path "~/gp", and finds the home folder by reading the
// user database (nsswitch.conf, passwd) each time: a third of a millisecond of every start, for a
// path the helper never reads from. The build links getpwuid to this (--wrap).
extern "C" struct passwd* __wrap_getpwuid(uid_t) {
  return nullptr;
}

namespace {

// ---- The folder ---------------------------------------------------------------------------------

constexpr int EndSignals[] = {SIGTERM, SIGHUP, SIGINT};

const char* folderPath = nullptr;

// The handler does the work itself: the main flow is inside the factorisation and would see no
// flag before it ends.
void removeFolderAndEnd(int signal) {
  formulon::platform::removeGuestFolder(folderPath);
  ::_exit(128 + signal);
}

sigset_t endSignals() {
  sigset_t ends;
  sigemptyset(&ends);
  for (int signal : EndSignals) sigaddset(&ends, signal);
  return ends;
}

// The program starts the helper with the end signals blocked; one that came in the meantime is
// handled as soon as they are unblocked here.
void catchEndSignals() {
  struct sigaction action {};
  action.sa_handler = removeFolderAndEnd;
  sigfillset(&action.sa_mask);
  for (int signal : EndSignals) ::sigaction(signal, &action, nullptr);
  const sigset_t ends = endSignals();
  ::sigprocmask(SIG_UNBLOCK, &ends, nullptr);
}

bool enterFolder(const char* path) {
  folderPath = path;
  catchEndSignals();
  return ::chdir(path) == 0;
}

// ---- Numbers ------------------------------------------------------------------------------------

// Numbers pass between the libraries as decimal digits: each keeps its own representation, and
// the conversions cost nothing beside the methods.
struct PrimePower {
  std::string prime;
  std::uint64_t exponent = 0;
};

// itostr writes on PARI's stack, which lives until the helper ends.
std::string digitsOf(GEN n) {
  return itostr(n);
}

class Mpz {
 public:
  explicit Mpz(const std::string& digits) { mpz_init_set_str(value_, digits.c_str(), 10); }
  Mpz() { mpz_init(value_); }
  ~Mpz() { mpz_clear(value_); }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
  mpz_ptr get() { return value_; }
  std::string digits() const {
    std::string text(mpz_sizeinbase(value_, 10) + 2, '\0');
    mpz_get_str(text.data(), 10, value_);
    text.resize(text.find('\0'));
    return text;
  }

 private:
  mpz_t value_;
};

std::string quotient(const std::string& n, const std::string& divisor) {
  Mpz q(n);
  Mpz d(divisor);
  mpz_divexact(q.get(), q.get(), d.get());
  return q.digits();
}

// The processors this process may run on, at most the online ones.
unsigned threadCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  if (online < 1) online = 1;
  long allowed = online;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) allowed = CPU_COUNT(&set);
  return static_cast<unsigned>(std::clamp(allowed, 1L, online));
}

// ---- ECM curves ---------------------------------------------------------------------------------

// A round of curves: the first-stage bound and how many curves (GMP-ECM's table for factors of
// 15, 20 and 25 digits), each run with the default second stage.
struct CurveRound {
  double b1;
  int curves;
};
constexpr CurveRound Factor15Digits{2000, 25};
constexpr CurveRound Factor20Digits{11000, 90};
constexpr CurveRound Factor25Digits{50000, 300};
constexpr double LargestB1 = 3e6;

// The round after this one: the next row of the table, then twice the bound.
CurveRound deeper(const CurveRound& round) {
  if (round.b1 < Factor20Digits.b1) return Factor20Digits;
  if (round.b1 < Factor25Digits.b1) return Factor25Digits;
  return {std::min(round.b1 * 2, LargestB1), round.curves};
}

// Set once a factor is found, or while the curves beside the sieve are called off: every
// thread's curve stops at its next check.
std::atomic<bool> curveFound{false};
std::atomic<bool> curvesCalledOff{false};
int stopCurves() {
  return curveFound.load() || curvesCalledOff.load() ? 1 : 0;
}

class CurveSearch {
 public:
  CurveSearch(const std::string& n, unsigned threads) : n_(n), threads_(threads) {}

  // Runs the round's curves on the search's threads; the factor found, if one is.
  std::optional<std::string> run(const CurveRound& round) {
    curveFound = false;
    started_ = 0;
    round_ = round;
    std::vector<std::thread> threads;
    std::random_device seeds;
    for (unsigned i = 0; i < threads_; ++i) {
      const std::uint64_t seed = (std::uint64_t{seeds()} << 32) ^ seeds() ^ i;
      threads.emplace_back([this, seed] { curves(seed); });
    }
    for (std::thread& thread : threads) thread.join();
    if (!curveFound) return std::nullopt;
    return factor_;
  }

 private:
  void curves(std::uint64_t seed) {
    std::mt19937_64 random(seed);
    Mpz n(n_);
    Mpz factor;
    ecm_params params;
    while (stopCurves() == 0 && started_.fetch_add(1) < round_.curves) {
      ecm_init(params);
      params->param = ECM_PARAM_SUYAMA;
      // Suyama's parametrisation needs sigma >= 6; distinct seeds give distinct curves.
      mpz_set_ui(params->sigma, 6 + (random() >> 1));
      params->stop_asap = stopCurves;
      const int found = ecm_factor(factor.get(), n.get(), round_.b1, params);
      ecm_clear(params);
      if (ECM_FACTOR_FOUND_P(found) && mpz_cmp_ui(factor.get(), 1) > 0 &&
          mpz_cmp(factor.get(), n.get()) < 0 && !curveFound.exchange(true)) {
        factor_ = factor.digits();
      }
    }
  }

  std::string n_;
  unsigned threads_;
  CurveRound round_{};
  std::atomic<int> started_{0};
  std::string factor_;
};

// The rounds before the sieve, for factors of up to about a third of n's digits. A number with no
// factor below 15 digits has one of 16 to 20 digits about three times in ten (and one of 21 to
// 25 digits about two times in ten), so a round pays where the time it saves, when it finds one,
// outweighs what it costs the other numbers: the 20-digit round from 58 digits (at 60 digits it
// costs 55 ms, against 0.42 s for the sieve; a 20-digit prime times a 44-digit one splits in
// 0.06 s instead of 0.56 s), the 25-digit round from 76 digits (0.7-0.8 s, against 1.9 s for
// the sieve at 70 digits and 5.8 s at 76).
std::vector<CurveRound> pretestRounds(std::size_t digits) {
  std::vector<CurveRound> rounds = {Factor15Digits};
  if (digits >= 58) rounds.push_back(Factor20Digits);
  if (digits >= 76) rounds.push_back(Factor25Digits);
  return rounds;
}

// Rounds from first on, deeper and deeper, until one splits n or the curves are called off.
std::optional<std::string> curvesUntilSplit(const std::string& n, unsigned threads,
                                            CurveRound first) {
  CurveSearch search(n, threads);
  for (CurveRound round = first; !curvesCalledOff; round = deeper(round)) {
    if (std::optional<std::string> factor = search.run(round)) return factor;
  }
  return std::nullopt;
}

// ---- The factorisation --------------------------------------------------------------------------

// Whether PARI's factorint is the faster for a composite of this many digits on this machine.
bool leftToPari(std::size_t digits) {
  return digits < SieveFrom || (digits <= SieveUpTo && threadCount() < SieveFromThreads);
}

class Factoriser {
 public:
  // Appends the prime factors of n >= 1 (each once per time it divides n).
  void factorInto(const std::string& n, std::uint64_t exponent) {
    const pari_sp top = avma;
    const GEN value = strtoi(n.c_str());
    if (equali1(value)) return;
    if (BPSW_psp(value) != 0) {
      primes_.push_back({n, exponent});
    } else if (leftToPari(n.size())) {
      appendFactorint(value, exponent);
    } else {
      splitLarge(n, value, exponent);
    }
    set_avma(top);
  }

  // The prime powers, smallest first, each prime once.
  std::vector<PrimePower> primePowers() {
    std::sort(primes_.begin(), primes_.end(), [](const PrimePower& a, const PrimePower& b) {
      return a.prime.size() != b.prime.size() ? a.prime.size() < b.prime.size() : a.prime < b.prime;
    });
    std::vector<PrimePower> merged;
    for (const PrimePower& power : primes_) {
      if (!merged.empty() && merged.back().prime == power.prime) {
        merged.back().exponent += power.exponent;
      } else {
        merged.push_back(power);
      }
    }
    return merged;
  }

 private:
  // factorint's parts pass BPSW.
  void appendFactorint(GEN value, std::uint64_t exponent) {
    const GEN table = factorint(value, 0);
    const GEN primes = gel(table, 1);
    const GEN exponents = gel(table, 2);
    for (long i = 1; i < lg(primes); ++i) {
      primes_.push_back({digitsOf(gel(primes, i)), exponent * itou(gel(exponents, i))});
    }
  }

  // A composite not left to PARI: a perfect power by its root, small factors by the first rounds
  // of curves, the rest by the sieve (with deeper curves beside it from
  // CurvesBesideTheSieveFrom digits), or beyond its range by deeper curves alone.
  void splitLarge(const std::string& n, GEN value, std::uint64_t exponent) {
    GEN root = nullptr;
    if (const long power = Z_isanypower(value, &root); power > 1) {
      factorInto(digitsOf(root), exponent * static_cast<std::uint64_t>(power));
      return;
    }
    CurveSearch search(n, threadCount());
    std::optional<std::string> factor;
    const std::vector<CurveRound> rounds = pretestRounds(n.size());
    for (auto round = rounds.begin(); !factor && round != rounds.end(); ++round) {
      factor = search.run(*round);
    }
    const CurveRound next = deeper(rounds.back());
    if (!factor && n.size() <= SieveUpTo) {
      factor = sieveWithCurves(n, next);
      if (!factor) {
        appendFactorint(value, exponent);
        return;
      }
    }
    if (!factor) factor = curvesUntilSplit(n, threadCount(), next);
    factorInto(*factor, exponent);
    factorInto(quotient(n, *factor), exponent);
  }

  // The sieve, and beside it, for a large n, curves from the round first on: whichever finds a
  // factor first stops the other. Nothing when FLINT cannot be had.
  std::optional<std::string> sieveWithCurves(const std::string& n, CurveRound first) {
    if (!sieve_) sieve_ = FlintSieve::load();
    if (!*sieve_) return std::nullopt;
    const unsigned threads = threadCount();
    const unsigned curveThreads =
        n.size() >= CurvesBesideTheSieveFrom ? threads / ThreadsPerCurveThread : 0;
    std::atomic<bool> sieveStopped{false};
    std::optional<std::string> curveFactor;
    std::thread curves;
    if (curveThreads > 0) {
      curves = std::thread([&] {
        curveFactor = curvesUntilSplit(n, curveThreads, first);
        if (curveFactor) sieveStopped = true;
      });
    }
    std::optional<std::string> factor = (*sieve_)->factor(n, threads - curveThreads, sieveStopped);
    curvesCalledOff = true;
    if (curves.joinable()) curves.join();
    curvesCalledOff = false;
    return factor ? factor : curveFactor;
  }

  std::vector<PrimePower> primes_;
  std::optional<std::optional<FlintSieve>> sieve_;  // once tried: loaded, or not to be had
};

// The prime powers of n >= 1, smallest first; nothing when a prime N fails its proof.
std::optional<std::vector<PrimePower>> factorise(const std::string& n) {
  Factoriser factoriser;
  factoriser.factorInto(n, 1);
  std::vector<PrimePower> powers = factoriser.primePowers();
  const bool prime = powers.size() == 1 && powers[0].exponent == 1;
  if (prime && isprime(strtoi(n.c_str())) == 0) return std::nullopt;
  return powers;
}

std::string answerLines(const std::vector<PrimePower>& powers) {
  std::string lines;
  for (const PrimePower& power : powers) lines += wire::primeLine(power.prime, power.exponent);
  return lines + std::string(wire::EndLine) + "\n";
}

// Leading zeros dropped; "" for zero.
std::string normalised(std::string digits) {
  digits.erase(0, digits.find_first_not_of('0'));
  return digits;
}

int factorAndWrite(const char* digits) {
  if (!wire::isDigits(digits)) return ExitUsage;
  const std::string n = normalised(digits);
  if (n.empty()) return ExitUsage;
  // No signal handlers of PARI's (the helper's own remove its folder), and GMP's own allocation:
  // the curves run in threads. (Without its thread engine or its full prime tables, PARI's
  // primality proof overflows its stack or divides by zero.)
  pari_init_opts(StackStart, PrimeTableLimit, INIT_DFTm | INIT_noINTGMPm);
  paristack_setsize(StackStart, StackLimit);
  const std::optional<std::vector<PrimePower>> powers = factorise(n);
  if (!powers) return ExitFailed;
  const std::string lines = answerLines(*powers);
  const bool written = std::fwrite(lines.data(), 1, lines.size(), stdout) == lines.size();
  return written && std::fflush(stdout) == 0 ? 0 : ExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: formulon-factor FOLDER N\n", stderr);
    return ExitUsage;
  }
  const int status = enterFolder(argv[1]) ? factorAndWrite(argv[2]) : ExitFailed;
  // Blocked, so that a signal now does not start removing the folder a second time.
  const sigset_t ends = endSignals();
  ::sigprocmask(SIG_BLOCK, &ends, nullptr);
  formulon::platform::removeGuestFolder(folderPath);
  return status;
}
