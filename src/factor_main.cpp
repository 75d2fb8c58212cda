// formulon-factor FOLDER N: the prime factorisation of N >= 1 on standard output, each prime
// proven, in the form bignum/factor_wire.h gives. The factor finder runs it in a
// child process for numbers beyond 64 bits and kills it on Escape: FLINT's factorisation cannot
// be interrupted, and FLINT with the libraries it loads would slow every start of the program.
// FOLDER is a folder made for this run: the quadratic sieve keeps its relations file in it, and
// the helper removes it with whatever is in it when it ends, also when SIGTERM (which the kernel
// sends when the program that started it ends), SIGHUP or SIGINT ends it.
// Exit status: 0 with the factors written, 1 when they could not be, 2 for a usage error.
#include <flint/fmpz.h>
#include <flint/fmpz_factor.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "bignum/factor_wire.h"
#include "platform/child_process.h"

namespace {

namespace wire = formulon::bignum::wire;

constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// FLINT's quadratic sieve is tuned up to 91 digits; a larger cofactor is left to the
// elliptic-curve method, whose memory does not grow with the time it runs.
constexpr flint_bitcnt_t SieveBits = 300;
// fmpz_factor_smooth's own curves look for factors of up to this many bits.
constexpr slong SmoothBits = 100;
// Below this size curves aimed at factors of half the size split a number sooner than the sieve,
// which takes some 30 ms whatever the size.
constexpr flint_bitcnt_t CurvesFirstBits = 88;
// Beyond that, rounds of curves with a growing first-stage bound B1 (B2 = 100 B1). The second
// stage's prime table takes about 50 B1 bytes, so B1 stops growing at the cap.
constexpr mp_limb_t EcmCurves = 100;
constexpr mp_limb_t EcmFirstB1 = 470000;
constexpr mp_limb_t EcmMaxB1 = 1000000;

// ---- The folder ---------------------------------------------------------------------------------

constexpr int EndSignals[] = {SIGTERM, SIGHUP, SIGINT};

const char* folderPath = nullptr;

// The handler does the work itself: the main flow is inside FLINT and would see no flag before
// the factorisation ends.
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

// ---- The factorisation --------------------------------------------------------------------------

class Integer {
 public:
  Integer() { fmpz_init(value_); }
  ~Integer() { fmpz_clear(value_); }
  Integer(const Integer&) = delete;
  Integer& operator=(const Integer&) = delete;
  fmpz* get() { return value_; }

 private:
  fmpz_t value_;
};

// Prime powers, a prime perhaps more than once, in no order.
class FactorTable {
 public:
  FactorTable() { fmpz_factor_init(table_); }
  ~FactorTable() { fmpz_factor_clear(table_); }
  FactorTable(const FactorTable&) = delete;
  FactorTable& operator=(const FactorTable&) = delete;

  fmpz_factor_struct* get() { return table_; }
  slong size() const { return table_->num; }
  const fmpz* prime(slong i) const { return table_->p + i; }
  ulong exponent(slong i) const { return table_->exp[i]; }
  void append(const fmpz* prime, ulong exponent) { _fmpz_factor_append(table_, prime, exponent); }
  // The first count entries of table, each exponent multiplied by exponent.
  void appendFrom(const FactorTable& table, slong count, ulong exponent) {
    for (slong i = 0; i < count; ++i) append(table.prime(i), table.exponent(i) * exponent);
  }

 private:
  fmpz_factor_t table_;
};

class RandomState {
 public:
  RandomState() { flint_randinit(state_); }
  ~RandomState() { flint_randclear(state_); }
  RandomState(const RandomState&) = delete;
  RandomState& operator=(const RandomState&) = delete;
  flint_rand_s* get() { return state_; }

 private:
  flint_rand_t state_;
};

void factorInto(FactorTable& out, const fmpz* n, ulong exponent, RandomState& random);

// n is composite, with no factor that FLINT's smooth search found: rounds of curves until one
// splits it, then both parts are factorised in turn.
void splitByCurves(FactorTable& out, const fmpz* n, ulong exponent, RandomState& random) {
  Integer factor;
  for (mp_limb_t b1 = EcmFirstB1;; b1 = std::min(2 * b1, EcmMaxB1)) {
    if (fmpz_factor_ecm(factor.get(), EcmCurves, b1, 100 * b1, random.get(), n) == 0) continue;
    if (fmpz_cmp_ui(factor.get(), 1) <= 0 || fmpz_equal(factor.get(), n)) continue;
    Integer cofactor;
    fmpz_divexact(cofactor.get(), n, factor.get());
    factorInto(out, factor.get(), exponent, random);
    factorInto(out, cofactor.get(), exponent, random);
    return;
  }
}

// Appends the factors when the smooth search (trial division, then curves aimed at factors of up
// to bits bits) splits n completely.
bool appendIfSmooth(FactorTable& out, const fmpz* n, slong bits, ulong exponent) {
  FactorTable table;
  if (fmpz_factor_smooth(table.get(), n, bits, 1) == 0) return false;
  out.appendFrom(table, table.size(), exponent);
  return true;
}

// Beyond the sieve's range: the smooth search first, then the sieve or more curves for the
// cofactor it leaves.
void factorLarge(FactorTable& out, const fmpz* n, ulong exponent, RandomState& random) {
  FactorTable table;
  if (fmpz_factor_smooth(table.get(), n, SmoothBits, 1) != 0) {
    out.appendFrom(table, table.size(), exponent);
    return;
  }
  // The last entry is the cofactor the smooth search could not split, proven composite.
  const slong last = table.size() - 1;
  out.appendFrom(table, last, exponent);
  const ulong cofactorExponent = table.exponent(last) * exponent;
  if (fmpz_bits(table.prime(last)) <= SieveBits) {
    factorInto(out, table.prime(last), cofactorExponent, random);
  } else {
    splitByCurves(out, table.prime(last), cofactorExponent, random);
  }
}

// Appends the prime factors of n >= 1, each exponent multiplied by exponent.
void factorInto(FactorTable& out, const fmpz* n, ulong exponent, RandomState& random) {
  const flint_bitcnt_t bits = fmpz_bits(n);
  const slong halfBits = static_cast<slong>(bits / 2 + 2);
  if (bits <= CurvesFirstBits && appendIfSmooth(out, n, halfBits, exponent)) return;
  if (bits > SieveBits) {
    factorLarge(out, n, exponent, random);
    return;
  }
  FactorTable table;
  fmpz_factor(table.get(), n);
  out.appendFrom(table, table.size(), exponent);
}

// ---- The output ---------------------------------------------------------------------------------

// The lines "prime exponent", smallest prime first, each prime once.
std::string factorLines(const FactorTable& table) {
  std::vector<slong> order(static_cast<std::size_t>(table.size()));
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](slong a, slong b) { return fmpz_cmp(table.prime(a), table.prime(b)) < 0; });
  std::string lines;
  for (std::size_t k = 0; k < order.size();) {
    const fmpz* prime = table.prime(order[k]);
    ulong exponent = 0;
    for (; k < order.size() && fmpz_equal(table.prime(order[k]), prime); ++k) {
      exponent += table.exponent(order[k]);
    }
    char* digits = fmpz_get_str(nullptr, 10, prime);
    lines += wire::primeLine(digits, exponent);
    flint_free(digits);
  }
  return lines + std::string(wire::EndLine) + "\n";
}

int factorAndWrite(const char* digits) {
  Integer n;
  if (!wire::isDigits(digits) || fmpz_set_str(n.get(), digits, 10) != 0 || fmpz_sgn(n.get()) <= 0) {
    return ExitUsage;
  }
  FactorTable factors;
  {
    RandomState random;
    factorInto(factors, n.get(), 1, random);
  }
  const std::string lines = factorLines(factors);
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
