#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>

#include "bignum/big_integer.h"
#include "bignum/factorization.h"

namespace formulon::bignum {

// The factorising helper program's file name, and its folder relative to the folder of an
// installed program (PREFIX/bin to PREFIX/libexec/formulon); both come from the build.
inline constexpr std::string_view FactorHelperName = FORMULON_FACTOR_HELPER;
inline constexpr std::string_view InstalledHelperFolder = FORMULON_INSTALLED_HELPER_FOLDER;

// The helper beside a program in programDirectory (which ends in "/"), or where an installed
// program keeps it; "" when it is in neither place.
std::string factorHelperFor(const std::string& programDirectory);
// The same for the running program.
std::string factorHelper();

// The factorisation of a number, found where it can be abandoned. One of 64 bits is factorised
// at once (factorWord); a larger one by the helper, run in a child process with a folder of its
// own for the quadratic sieve's file. Dropping the job kills and reaps that process and removes
// the folder; if the program ends first, the kernel sends the helper SIGTERM and it removes its
// folder and ends too. The job fails when there is no helper, when it fails, or when its factors
// do not multiply back to the number or are not ascending primes.
class FactorJob {
 public:
  // helper: the helper's path, or "" for none.
  FactorJob(const BigInteger& n, const std::string& helper);
  ~FactorJob();
  FactorJob(const FactorJob&) = delete;
  FactorJob& operator=(const FactorJob&) = delete;

  enum class State { Running, Done, Failed };
  // Takes what the process has written so far; never blocks.
  State poll();
  // Waits until the process writes or ends, or the time is up (or a signal arrives).
  void waitFor(std::chrono::milliseconds time);
  // The factors, once poll() says Done.
  const Factorization& result() const { return result_; }

 private:
  void start(const std::string& helper);
  void finish();
  void removeFolder();

  BigInteger n_;
  State state_ = State::Failed;
  Factorization result_;
  pid_t child_ = -1;
  int output_ = -1;
  std::string folder_;
  std::string received_;
};

}  // namespace formulon::bignum
