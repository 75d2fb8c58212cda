#include "factor_sieve.h"

#include <dlfcn.h>
#include <flint/fmpz.h>
#include <flint/qsieve.h>
#include <pthread.h>

#include <algorithm>
#include <barrier>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

// FLINT's functions are called only through the pointers bound here: the helper does not link
// FLINT, so the header's inline functions that reach into the library (fmpz_clear, ...) are not
// used either.
struct formulon::FlintSieve::Library {
  void* handle = nullptr;
  decltype(&::fmpz_init) fmpzInit = nullptr;
  decltype(&::fmpz_clear) fmpzClear = nullptr;
  decltype(&::fmpz_set) fmpzSet = nullptr;
  decltype(&::fmpz_set_str) fmpzSetString = nullptr;
  decltype(&::fmpz_get_str) fmpzGetString = nullptr;
  decltype(&::fmpz_mul_ui) fmpzMulUi = nullptr;
  decltype(&::fmpz_bits) fmpzBits = nullptr;
  decltype(&::fmpz_sub) fmpzSub = nullptr;
  decltype(&::fmpz_gcd) fmpzGcd = nullptr;
  decltype(&::fmpz_cmp) fmpzCmp = nullptr;
  decltype(&::fmpz_is_one) fmpzIsOne = nullptr;
  decltype(&::flint_free) free = nullptr;
  decltype(&::qsieve_init) init = nullptr;
  decltype(&::qsieve_clear) clear = nullptr;
  decltype(&::qsieve_knuth_schroeppel) knuthSchroeppel = nullptr;
  decltype(&::qsieve_primes_init) primesInit = nullptr;
  decltype(&::qsieve_primes_increment) primesIncrement = nullptr;
  decltype(&::qsieve_linalg_init) linalgInit = nullptr;
  decltype(&::qsieve_linalg_realloc) linalgRealloc = nullptr;
  decltype(&::qsieve_linalg_clear) linalgClear = nullptr;
  decltype(&::qsieve_init_A) initA = nullptr;
  decltype(&::qsieve_reinit_A) reinitA = nullptr;
  decltype(&::qsieve_next_A) nextA = nullptr;
  decltype(&::qsieve_init_poly_first) initPolyFirst = nullptr;
  decltype(&::qsieve_init_poly_next) initPolyNext = nullptr;
  decltype(&::qsieve_poly_clear) polyClear = nullptr;
  decltype(&::qsieve_do_sieving) sieveSmall = nullptr;
  decltype(&::qsieve_do_sieving2) sieveInBlocks = nullptr;
  decltype(&::qsieve_evaluate_sieve) evaluate = nullptr;
  decltype(&::qsieve_process_relation) processRelations = nullptr;
  decltype(&::reduce_matrix) reduceMatrix = nullptr;
  decltype(&::block_lanczos) blockLanczos = nullptr;
  decltype(&::qsieve_square_root) squareRoot = nullptr;
  decltype(&::qsieve_add_to_hashtable) addToHashtable = nullptr;  // FLINT's own, not the helper's
};

namespace formulon {

namespace {

using Library = FlintSieve::Library;

// ---- Relations ----------------------------------------------------------------------------------

// What a sieving thread found in the current round: the lines of its relations for the file and
// the large primes of its partial relations for FLINT's table of them. FLINT writes and counts
// each under the lock that every sieving thread needs; the replacements of its functions at the
// end of this file append here instead, and the main thread hands them over after the round,
// before they are counted.
struct Findings {
  std::string lines;
  std::vector<mp_limb_t> largePrimes;
};
// The calling thread's, while it sieves for the helper.
thread_local Findings* findings = nullptr;

// What those replacements need of FLINT: set once FLINT is loaded, before any sieve.
decltype(&::fmpz_get_str) relationDigits = nullptr;
decltype(&::flint_free) relationDigitsFree = nullptr;
decltype(&::qsieve_add_to_hashtable) countLargePrime = nullptr;

template <class Function>
bool bind(void* handle, const char* name, Function*& function) {
  function = reinterpret_cast<Function*>(::dlsym(handle, name));
  return function != nullptr;
}

bool bindAll(Library& f) {
  void* h = f.handle;
  return bind(h, "fmpz_init", f.fmpzInit) && bind(h, "fmpz_clear", f.fmpzClear) &&
         bind(h, "fmpz_set", f.fmpzSet) && bind(h, "fmpz_set_str", f.fmpzSetString) &&
         bind(h, "fmpz_get_str", f.fmpzGetString) && bind(h, "fmpz_mul_ui", f.fmpzMulUi) &&
         bind(h, "fmpz_bits", f.fmpzBits) && bind(h, "fmpz_sub", f.fmpzSub) &&
         bind(h, "fmpz_gcd", f.fmpzGcd) && bind(h, "fmpz_cmp", f.fmpzCmp) &&
         bind(h, "fmpz_is_one", f.fmpzIsOne) && bind(h, "flint_free", f.free) &&
         bind(h, "qsieve_init", f.init) && bind(h, "qsieve_clear", f.clear) &&
         bind(h, "qsieve_knuth_schroeppel", f.knuthSchroeppel) &&
         bind(h, "qsieve_primes_init", f.primesInit) &&
         bind(h, "qsieve_primes_increment", f.primesIncrement) &&
         bind(h, "qsieve_linalg_init", f.linalgInit) &&
         bind(h, "qsieve_linalg_realloc", f.linalgRealloc) &&
         bind(h, "qsieve_linalg_clear", f.linalgClear) && bind(h, "qsieve_init_A", f.initA) &&
         bind(h, "qsieve_reinit_A", f.reinitA) && bind(h, "qsieve_next_A", f.nextA) &&
         bind(h, "qsieve_init_poly_first", f.initPolyFirst) &&
         bind(h, "qsieve_init_poly_next", f.initPolyNext) &&
         bind(h, "qsieve_poly_clear", f.polyClear) && bind(h, "qsieve_do_sieving", f.sieveSmall) &&
         bind(h, "qsieve_do_sieving2", f.sieveInBlocks) &&
         bind(h, "qsieve_evaluate_sieve", f.evaluate) &&
         bind(h, "qsieve_process_relation", f.processRelations) &&
         bind(h, "reduce_matrix", f.reduceMatrix) && bind(h, "block_lanczos", f.blockLanczos) &&
         bind(h, "qsieve_square_root", f.squareRoot) &&
         bind(h, "qsieve_add_to_hashtable", f.addToHashtable);
}

// ---- Threads ------------------------------------------------------------------------------------

// Threads that run one piece of work together, round after round: the caller is thread 0.
class Crew {
 public:
  Crew(unsigned count, std::function<void(unsigned)> work)
      : sync_(static_cast<std::ptrdiff_t>(count)), work_(std::move(work)) {
    for (unsigned t = 1; t < count; ++t) threads_.emplace_back([this, t] { serve(t); });
  }
  ~Crew() {
    ending_ = true;
    sync_.arrive_and_wait();
    for (std::thread& thread : threads_) thread.join();
  }
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  void runRound() {
    sync_.arrive_and_wait();
    work_(0);
    sync_.arrive_and_wait();
  }

 private:
  void serve(unsigned t) {
    for (;;) {
      sync_.arrive_and_wait();
      if (ending_) return;
      work_(t);
      sync_.arrive_and_wait();
    }
  }

  std::barrier<> sync_;
  std::function<void(unsigned)> work_;
  bool ending_ = false;  // set before the barrier that the threads read it after
  std::vector<std::thread> threads_;
};

// ---- One sieve ----------------------------------------------------------------------------------

// The polynomials of one value of A are B values in Gray-code order: FLINT moves from the
// (i-1)-th to the i-th by flipping Gray bit v = ctz(i), adding or subtracting the same multiple
// of B_v to B and to every root modulo a factor-base prime. Those steps commute, so a thread can
// reach any polynomial from any other by flipping the bits in which their Gray codes differ: each
// thread keeps a copy of the roots and takes the polynomials in small runs, without the lock that
// FLINT's own loop takes (and whose data migrates between cores) for every polynomial.
constexpr unsigned long RunLength = 2;

unsigned long gray(unsigned long i) {
  return i ^ (i >> 1);
}

class Sieve {
 public:
  Sieve(const Library& flint, qs_s& qs, unsigned threads, const std::atomic<bool>& stop)
      : flint_(flint),
        qs_(qs),
        stop_(stop),
        buffers_(threads),
        findings_(threads),
        crew_(threads, [this](unsigned t) { sieveRuns(t); }) {}

  // Sieves the polynomials of the current A on every thread.
  void collectRelations() {
    flint_.initPolyFirst(&qs_);
    nextRun_ = 0;
    crew_.runRound();
    handOver();
  }

 private:
  void sieveRuns(unsigned t) {
    findings = &findings_[t];
    qs_poly_s& poly = qs_.poly[t];
    std::vector<unsigned char>& buffer = buffers_[t];
    // One more word: FLINT marks the end of the interval beyond it.
    buffer.resize(static_cast<std::size_t>(qs_.sieve_size) + sizeof(ulong) + 64);
    qs_s own;
    std::memcpy(&own, &qs_, sizeof own);
    own.soln1 = poly.soln1;
    own.soln2 = poly.soln2;
    const std::size_t roots = static_cast<std::size_t>(qs_.num_primes) * sizeof(int);
    std::memcpy(own.soln1, qs_.soln1, roots);
    std::memcpy(own.soln2, qs_.soln2, roots);
    *own.B = 0;
    flint_.fmpzSet(own.B, qs_.B);
    const unsigned long polynomials = 1UL << (qs_.s - 1);
    unsigned long at = 0;
    for (;;) {
      const unsigned long first = nextRun_.fetch_add(RunLength);
      if (first >= polynomials || stop_.load(std::memory_order_relaxed)) break;
      moveTo(own, at, first);
      const unsigned long end = std::min(first + RunLength, polynomials);
      for (at = first; at < end; ++at) {
        if (at > first) flint_.initPolyNext(&own, static_cast<slong>(at));
        flint_.fmpzSet(poly.B, own.B);
        sieve(poly, buffer.data());
      }
      at = end - 1;
    }
    flint_.fmpzClear(own.B);
    findings = nullptr;
  }

  // The round's relations into the file and their large primes into FLINT's table.
  void handOver() {
    for (Findings& found : findings_) {
      std::fwrite(found.lines.data(), 1, found.lines.size(), qs_.siqs);
      found.lines.clear();
      for (mp_limb_t prime : found.largePrimes) flint_.addToHashtable(&qs_, prime);
      found.largePrimes.clear();
    }
  }

  // From the polynomial at to the one at target, a Gray bit at a time: FLINT's step i = 2^v sets
  // bit v, its step i = 3 * 2^v clears it.
  void moveTo(qs_s& own, unsigned long at, unsigned long target) const {
    const unsigned long goal = gray(target);
    for (unsigned long bits = gray(at) ^ goal, v = 0; bits != 0; bits >>= 1, ++v) {
      if ((bits & 1) == 0) continue;
      const unsigned long step = ((goal >> v) & 1) != 0 ? 1UL << v : 3UL << v;
      flint_.initPolyNext(&own, static_cast<slong>(step));
    }
  }

  void sieve(qs_poly_s& poly, unsigned char* buffer) const {
    if (qs_.sieve_size < 2 * BLOCK_SIZE) {
      flint_.sieveSmall(&qs_, buffer, &poly);
    } else {
      flint_.sieveInBlocks(&qs_, buffer, &poly);
    }
    flint_.evaluate(&qs_, buffer, &poly);
  }

  const Library& flint_;
  qs_s& qs_;
  const std::atomic<bool>& stop_;
  std::atomic<unsigned long> nextRun_{0};
  std::vector<std::vector<unsigned char>> buffers_;
  std::vector<Findings> findings_;
  Crew crew_;  // last: its threads use the members above
};

// FLINT's tuning is for four threads. With every core sieving, each with its own buffer, a
// longer interval a polynomial was measured faster: half as many blocks again, and at least two
// (55 digits: 0.15 s against 0.12 s; 60 digits: 0.60 s against 0.42 s; 70 digits: 2.3 s against
// 1.9 s; 76 digits: 7.2 s against 5.8 s; 65 digits: the same). FLINT's blocked sieve takes whole
// blocks, and the roots and the values of A are worked out from the length, so it is set before
// either.
slong sieveLength(slong tuned) {
  return std::max<slong>(2, (3 * (tuned / BLOCK_SIZE) + 1) / 2) * BLOCK_SIZE;
}

std::string decimal(ulong value) {
  return std::to_string(value);
}

// An fmpz that is cleared with the scope.
class Integer {
 public:
  explicit Integer(const Library& flint) : flint_(flint) { flint_.fmpzInit(value_); }
  ~Integer() { flint_.fmpzClear(value_); }
  Integer(const Integer&) = delete;
  Integer& operator=(const Integer&) = delete;
  fmpz* get() { return value_; }
  std::string digits() const {
    char* text = flint_.fmpzGetString(nullptr, 10, value_);
    std::string digits(text);
    flint_.free(text);
    return digits;
  }

 private:
  const Library& flint_;
  fmpz_t value_;
};

// The sieve of one number, FLINT's steps in the order of its qsieve_factor, from the factor base
// on (the multiplier and the factor base are chosen and qs.kn is set).
class Factoring {
 public:
  Factoring(const Library& flint, qs_s& qs, unsigned threads, const std::atomic<bool>& stop)
      : flint_(flint), qs_(qs), threads_(threads), stop_(stop) {}

  std::optional<std::string> run() {
    flint_.linalgInit(&qs_);
    qs_.num_handles = static_cast<slong>(threads_) - 1;  // FLINT makes a polynomial per thread
    qs_.handles = nullptr;
    pthread_mutexattr_t adaptive;
    pthread_mutexattr_init(&adaptive);
    // Spins a little before sleeping: the lock is held for the few microseconds of writing a
    // relation, and a thread put to sleep for it loses far more.
    pthread_mutexattr_settype(&adaptive, PTHREAD_MUTEX_ADAPTIVE_NP);
    pthread_mutex_init(&qs_.mutex, &adaptive);
    pthread_mutexattr_destroy(&adaptive);
    std::strcpy(qs_.fname, "siqs.dat");  // FLINT allocated 20 bytes for the name
    std::optional<std::string> factor;
    if (openRelations("w")) {
      findSecondPrime();
      Sieve sieve(flint_, qs_, threads_, stop_);
      factor = sieveUntilSplit(sieve);
    }
    if (relationsOpen_) std::fclose(qs_.siqs);
    pthread_mutex_destroy(&qs_.mutex);
    std::remove(qs_.fname);
    flint_.linalgClear(&qs_);
    flint_.polyClear(&qs_);
    return factor;
  }

 private:
  bool openRelations(const char* mode) {
    qs_.siqs = std::fopen(qs_.fname, mode);
    relationsOpen_ = qs_.siqs != nullptr;
    return relationsOpen_;
  }

  // The first factor-base prime beyond a sieve block.
  void findSecondPrime() {
    slong j = qs_.small_primes;
    while (j < qs_.num_primes && qs_.factor_base[j].p <= BLOCK_SIZE) ++j;
    qs_.second_prime = j;
  }

  std::optional<std::string> sieveUntilSplit(Sieve& sieve) {
    for (;;) {
      if (qs_.s != 0) {
        flint_.reinitA(&qs_);
      } else if (!flint_.initA(&qs_)) {
        if (std::optional<std::string> small = morePrimes()) return small;
        continue;
      }
      do {
        if (stop_.load()) return std::nullopt;
        sieve.collectRelations();
        qs_.num_cycles = qs_.edges + qs_.components - qs_.vertices;
        if (!enoughRelations()) continue;
        std::fclose(qs_.siqs);
        relationsOpen_ = false;
        const int processed = flint_.processRelations(&qs_);
        if (processed == -1) return decimal(qs_.small_factor);
        // Too few after merging: FLINT has opened the file again to add to it.
        relationsOpen_ = processed == 0;
        if (processed == 0) continue;
        if (std::optional<std::string> factor = solve()) return factor;
        if (!openRelations("w")) return std::nullopt;
        break;
      } while (flint_.nextA(&qs_) != 0);
      if (std::optional<std::string> small = morePrimes()) return small;
    }
  }

  bool enoughRelations() const {
    return qs_.full_relation + qs_.num_cycles >=
           static_cast<slong>(1.10 * static_cast<double>(qs_.num_primes)) +
               static_cast<slong>(qs_.ks_primes) + qs_.extra_rels;
  }

  // The linear algebra and the square roots, up to the first that splits n.
  std::optional<std::string> solve() {
    const slong primes = qs_.num_primes;
    qs_.num_primes += static_cast<slong>(qs_.ks_primes);
    slong columns = qs_.num_primes + qs_.extra_rels;
    slong rows = qs_.num_primes;
    flint_.reduceMatrix(&qs_, &rows, &columns, qs_.matrix);
    flint_rand_t random;
    flint_randinit(random);
    std::uint64_t* nullRows = nullptr;
    while (nullRows == nullptr)
      nullRows = flint_.blockLanczos(random, rows, 0, columns, qs_.matrix);
    flint_randclear(random);
    std::uint64_t mask = 0;
    for (slong i = 0; i < columns; ++i) mask |= nullRows[i];
    Integer x(flint_);
    Integer y(flint_);
    std::optional<std::string> factor;
    for (slong i = 0; i < 64 && !factor; ++i) {
      if ((mask & (std::uint64_t{1} << i)) == 0) continue;
      flint_.squareRoot(x.get(), y.get(), &qs_, nullRows, columns, i, qs_.kn);
      flint_.fmpzSub(x.get(), x.get(), y.get());
      flint_.fmpzGcd(x.get(), x.get(), qs_.n);
      if (flint_.fmpzCmp(x.get(), qs_.n) != 0 && !flint_.fmpzIsOne(x.get())) factor = x.digits();
    }
    flint_.free(nullRows);
    qs_.num_primes = primes;  // the linear algebra counted the multiplier's primes in
    return factor;
  }

  // More factor-base primes, after the values of A ran out or the square roots split nothing:
  // a prime found dividing n meanwhile.
  std::optional<std::string> morePrimes() {
    const ulong delta = std::max<ulong>(static_cast<ulong>(qs_.num_primes) / 10, 100);
    flint_.polyClear(&qs_);
    const ulong small = flint_.primesIncrement(&qs_, delta);
    findSecondPrime();
    qs_.s = 0;  // the polynomials are set up again
    if (small != 0) return decimal(small);
    flint_.linalgRealloc(&qs_);
    return std::nullopt;
  }

  const Library& flint_;
  qs_s& qs_;
  unsigned threads_;
  const std::atomic<bool>& stop_;
  bool relationsOpen_ = false;
};

}  // namespace

std::optional<FlintSieve> FlintSieve::load() {
  auto library = std::make_shared<Library>();
  library->handle = ::dlopen(FORMULON_FLINT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library->handle == nullptr) return std::nullopt;
  if (!bindAll(*library)) return std::nullopt;
  relationDigits = library->fmpzGetString;
  relationDigitsFree = library->free;
  countLargePrime = library->addToHashtable;
  return FlintSieve(std::move(library));
}

std::optional<std::string> FlintSieve::factor(const std::string& n, unsigned threads,
                                              const std::atomic<bool>& stop) const {
  const Library& flint = *library_;
  qs_t qs;
  {
    Integer value(flint);
    flint.fmpzSetString(value.get(), n.c_str(), 10);
    flint.init(qs, value.get());
  }
  // A multiplier or a factor-base prime may divide n.
  ulong small = flint.knuthSchroeppel(qs);
  if (small == 0) {
    flint.fmpzMulUi(qs->kn, qs->n, qs->k);
    qs->bits = flint.fmpzBits(qs->kn);
    small = flint.primesInit(qs);
    qs->sieve_size = sieveLength(qs->sieve_size);
  }
  std::optional<std::string> found;
  if (small != 0) {
    found = decimal(small);
  } else {
    found = Factoring(flint, *qs, std::max(threads, 1U), stop).run();
  }
  flint.clear(qs);
  return found;
}

}  // namespace formulon

#if __FLINT_RELEASE == 20900
// FLINT 2.9 writes each relation with some thirty calls of its own printf, and counts the large
// prime of a partial one in a table of eight megabytes, both under the lock that every sieving
// thread needs: the threads spent most of their time waiting for it. These two replace FLINT's
// functions (its calls bind to them: the helper exports them, and the dynamic linker looks in the
// program before the library). The line is the same (hexadecimal fields that FLINT reads back
// with strtoul, then Y as fmpz_get_str writes it), formatted in one go; a thread of the helper's
// sieve keeps both for the end of the round.
extern "C" void qsieve_write_to_file(qs_t qs, mp_limb_t prime, fmpz_t y, qs_poly_t poly) {
  thread_local std::string own;
  std::string& line = formulon::findings != nullptr ? formulon::findings->lines : own;
  const std::size_t start = line.size();
  const auto field = [&line](unsigned long value) {
    char digits[2 * sizeof value];
    line.append(digits, std::to_chars(digits, digits + sizeof digits, value, 16).ptr);
    line += ' ';
  };
  field(prime);
  for (slong i = 0; i < qs->small_primes; ++i) field(static_cast<unsigned long>(poly->small[i]));
  field(static_cast<unsigned long>(poly->num_factors));
  for (slong i = 0; i < poly->num_factors; ++i) {
    field(static_cast<unsigned long>(poly->factor[i].ind));
    field(static_cast<unsigned long>(poly->factor[i].exp));
  }
  char* digits = formulon::relationDigits(nullptr, 16, y);
  line += digits;
  formulon::relationDigitsFree(digits);
  line += '\n';
  if (formulon::findings == nullptr) {
    std::fwrite(line.data() + start, 1, line.size() - start, qs->siqs);
    line.clear();
  }
}

extern "C" void qsieve_add_to_hashtable(qs_t qs, mp_limb_t prime) {
  if (formulon::findings != nullptr) {
    formulon::findings->largePrimes.push_back(prime);
  } else {
    formulon::countLargePrime(qs, prime);
  }
}
#endif
