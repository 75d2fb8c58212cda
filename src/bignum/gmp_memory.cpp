/*
 * Gives GMP allocation functions that pass requests on to malloc, realloc and free and report each
 * change in size to the text pool.
 */
#include "bignum/gmp_memory.h"

#include <gmp.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/text.h"

namespace formulon::bignum {

namespace {

std::int64_t bytes(std::size_t size) {
  // Signed, so that a release or a shrinking block can be reported as a negative amount.
  return static_cast<std::int64_t>(size);
}

void* allocate(std::size_t size) {
  void* block = std::malloc(size);
  if (block == nullptr) std::abort();  // GMP has no way to report it
  TextPool::account(bytes(size));
  return block;
}

void* reallocate(void* block, std::size_t oldSize, std::size_t newSize) {
  void* moved = std::realloc(block, newSize);
  if (moved == nullptr) std::abort();
  // Only the difference counts: growing from 16 to 40 bytes adds 24.
  TextPool::account(bytes(newSize) - bytes(oldSize));
  return moved;
}

void release(void* block, std::size_t size) {
  std::free(block);
  TextPool::account(-bytes(size));
}

}  // namespace

void countGmpMemoryInTextPool() {
  // A static's initialiser runs once, so later calls install nothing again.
  static const bool installed = [] {
    mp_set_memory_functions(allocate, reallocate, release);
    return true;
  }();
  (void)installed;
}

}  // namespace formulon::bignum
