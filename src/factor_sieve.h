#pragma once

// FLINT's self-initialising quadratic sieve, for the factorising helper (src/factor_main.cpp).
// FLINT is loaded only when a number needs the sieve. The helper drives FLINT's steps itself
// rather than calling qsieve_factor, whose threads spend most of their time waiting on one lock
// (taken for every polynomial and every relation written) and which cannot be stopped.
#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace formulon {

class FlintSieve {
 public:
  struct Library;

  // FLINT's functions from its shared library; nothing when it cannot be loaded.
  static std::optional<FlintSieve> load();

  // A factor of n other than 1 and n (not necessarily prime), found on that many threads. n is
  // odd, composite, not a perfect power, and of at most 91 digits (FLINT's tuning ends there).
  // Nothing when stop was set, which every thread sees within one polynomial, or when the
  // relations file cannot be written in the current folder.
  std::optional<std::string> factor(const std::string& n, unsigned threads,
                                    const std::atomic<bool>& stop) const;

 private:
  explicit FlintSieve(std::shared_ptr<const Library> library) : library_(std::move(library)) {}
  std::shared_ptr<const Library> library_;
};

}  // namespace formulon
