#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bignum/big_integer.h"
#include "bignum/factorization.h"
#include "platform/child_process.h"

namespace formulon::bignum {

// The factorising helper program's file name, and its folder relative to the folder of an
// installed program (PREFIX/bin to PREFIX/libexec/formulon); both come from the build.
inline constexpr std::string_view FactorHelperName = FORMULON_FACTOR_HELPER;
inline constexpr std::string_view InstalledHelperFolder = FORMULON_INSTALLED_HELPER_FOLDER;

// Where the helper of a program in programDirectory (which ends in "/") is looked for, in order:
// beside it, then where an installed program keeps it.
std::vector<std::string> factorHelperPlaces(const std::string& programDirectory);
// The first of those places that holds an executable helper; "" when none does.
std::string factorHelperFor(const std::string& programDirectory);

// The factorisation of a number, found where it can be abandoned. One of 64 bits is factorised
// at once (factorWord); a larger one by the helper, a guest in a child process: its answer is
// read with bounds, the wait for it never blocks, and dropping the job kills the process, reaps
// it and removes its folder. The job fails when there is no helper, when it does not answer
// (its output ends early, runs past the bounds, or it ends without one), or when its factors do
// not multiply back to the number or are not ascending primes.
class FactorJob {
 public:
  // helper: the helper's path, or "" for none.
  FactorJob(const BigInteger& n, const std::string& helper);

  enum class State { Running, Done, Failed };
  // Takes what the process has written so far; never blocks.
  State poll();
  // Waits until the process writes or ends, or the time is up (or a signal arrives).
  void waitFor(std::chrono::milliseconds time);
  // The factors, once poll() says Done.
  const Factorization& result() const { return result_; }

 private:
  State finish();
  bool answerComplete() const;
  bool lineTooLong() const;

  BigInteger n_;
  std::size_t digits_ = 0;
  State state_ = State::Failed;
  Factorization result_;
  std::optional<platform::ChildProcess> child_;
  std::string received_;
  bool childEnded_ = false;
};

}  // namespace formulon::bignum
