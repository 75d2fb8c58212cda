#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/text.h"

namespace formulon {

// Tests compare the program's texts with standard strings and print them as strings.
inline bool operator==(const Text& text, const std::string& other) {
  return std::string_view(text) == std::string_view(other);
}
inline void PrintTo(const Text& text, std::ostream* out) {
  *out << ::testing::PrintToString(std::string(text));
}

namespace testing {

// The text pool's capacity for the life of this object; the old one comes back after it.
class ScopedTextMemory {
 public:
  explicit ScopedTextMemory(std::int64_t capacity) : old_(TextPool::capacity()) {
    TextPool::setCapacity(capacity);
  }
  ~ScopedTextMemory() { TextPool::setCapacity(old_); }
  ScopedTextMemory(const ScopedTextMemory&) = delete;
  ScopedTextMemory& operator=(const ScopedTextMemory&) = delete;

 private:
  std::int64_t old_;
};

// Makes filler take text memory until exactly `bytes` are free (a text of n characters takes
// n + 1 bytes of the pool).
inline void leaveFreeTextMemory(Text& filler, std::int64_t bytes) {
  releaseText(filler);
  const std::int64_t size = TextPool::free() - bytes - 1;
  if (size > 0) filler.assign(static_cast<std::size_t>(size), 'm');
  ASSERT_EQ(TextPool::free(), bytes);
}

}  // namespace testing
}  // namespace formulon
