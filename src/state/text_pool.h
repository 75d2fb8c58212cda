#pragma once

#include <cstdint>

#include "platform/text.h"

namespace formulon {

// One pool of fixed capacity holds every text (platform/text.h); free text memory is its free
// byte count. The program watches three thresholds of it.
// Loading stops reading the working file below this many free bytes.
inline constexpr std::int64_t LoadMemoryFloor = 3000;
// Inserting a line or typing into one below this many free bytes starts the memory-full recovery.
inline constexpr std::int64_t EditMemoryReserve = 3500;
// A long calculation runs the memory check below bignum::CalculationMemoryReserve free bytes.

// The capacity of the pool may not be set below this: the thresholds need room above them.
inline constexpr std::int64_t SmallestTextMemory = 16384;

// Free bytes of the text pool (negative when the big-number library has driven it past its
// capacity).
inline std::int64_t freeTextMemory() {
  return TextPool::free();
}

// Thrown when text memory runs short while lines are inserted or edited; caught, as every
// TextMemoryFull, at the top of the program, which saves the backup, shows the memory-full screen
// and reloads.
struct MemoryFullRestart : TextMemoryFull {};

// Unwinds to the top of the program, where the memory-full recovery runs.
[[noreturn]] void unwindToMemoryFullRecovery();

}  // namespace formulon
