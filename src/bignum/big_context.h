#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "bignum/decimal.h"
#include "platform/aside.h"
#include "platform/text.h"

namespace formulon::bignum {

// Below this many free bytes of text memory a long calculation runs the memory check and gives
// up or drops its caches; the evaluator's long functions and the memory check watch it too.
inline constexpr std::int64_t CalculationMemoryReserve = 6000;

// What the big-number code needs from the program around it. bignum works on texts only; where
// a step needs a 64-bit start value, the F1 poll, the memory check or a beep, it calls one of
// these. Core wires them to the evaluator and the screen; tests wire their own.
struct BigHooks {
  // The 64-bit value of a formula text such as "k1.25", evaluated with private x and y cells so
  // that the user's registers x and y stay untouched.
  std::function<double(const Text& formula)> floatOfText;
  // A polling point for the F1 key: re-enables its event and serves a pending press.
  std::function<void()> pollF1;
  // The memory check of long calculations; returns the free text memory in bytes.
  std::function<double()> checkMemory;
  std::function<void()> beep;
  // Runs work, which no poll can cut short, where the poll stopped still stops it: in a process
  // of its own, while stopped is asked every few milliseconds (platform::runAside). bignum does
  // not start processes itself; without this hook everything runs here.
  std::function<platform::Aside(const std::function<Text()>& work,
                                const std::function<bool()>& stopped, std::size_t longest,
                                Text& answer)>
      runAside;
};

// Values kept between calls, for the whole run.
struct BigCaches {
  Text factorialCache;
  std::int16_t factorialCacheN = 0;
  PowersOfTen tens;
};

struct BigContext {
  BigHooks hooks;
  BigCaches caches;
  // The program's interrupted flag (set by F1); null means never interrupted.
  std::int16_t* interrupted = nullptr;

  bool isInterrupted() const { return interrupted != nullptr && *interrupted != 0; }
  void clearInterrupted() {
    if (interrupted != nullptr) *interrupted = 0;
  }
};

}  // namespace formulon::bignum
