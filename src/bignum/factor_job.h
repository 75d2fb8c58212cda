#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

#include "bignum/factorization.h"
#include "bignum/flint_integer.h"

namespace formulon::bignum {

// The factorisation of a number, found where it can be abandoned. A quick one (quickToFactor) is
// done at once; any other runs in a child process with a folder of its own for the quadratic
// sieve's file. Dropping the job kills and reaps that process and removes the folder; if the
// program ends first, the process is told by the kernel, removes its folder and ends too.
// The program has one thread, so the child may allocate and call FLINT after the fork.
class FactorJob {
 public:
  explicit FactorJob(const FlintInteger& n);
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
  void start(const FlintInteger& n);
  void finish();
  void removeFolder();

  FlintInteger n_;
  State state_ = State::Failed;
  Factorization result_;
  pid_t child_ = -1;
  int output_ = -1;
  std::string folder_;
  std::string received_;
};

}  // namespace formulon::bignum
