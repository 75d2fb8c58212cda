#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

namespace formulon {

// Text memory ran short: unwinds to the memory-full recovery at the top of the program (or, from
// the shell, ends the run). Every exception of that meaning is one of these, so that the top
// catches one type.
struct TextMemoryFull : std::bad_alloc {
  const char* what() const noexcept override { return "the text memory is full"; }
};

// Thrown when a text would take the text pool beyond its capacity. The thresholds the program
// watches (3000, 3500 and 6000 free bytes) stop its work well before; this is the backstop for a
// single text too large for what is left.
struct TextPoolExhausted : TextMemoryFull {
  const char* what() const noexcept override { return "the text pool is full"; }
};

// The text pool: one byte budget that every text's storage is counted against, so that free text
// memory means the same thing for the sheet lines, the search texts, the formula working texts and
// the big-number operands, intermediate results and caches. It belongs to the process, as its
// heap does: the allocator of every Text reaches it without a context. The program sets its
// capacity once at start. A text kept in the small-string buffer takes no storage and costs
// nothing; what is counted is the storage the heap gives.
class TextPool {
 public:
  static constexpr std::int64_t DefaultCapacity = std::int64_t{64} * 1024 * 1024;

  static std::int64_t capacity() { return capacity_.load(std::memory_order_relaxed); }
  static void setCapacity(std::int64_t bytes) { capacity_.store(bytes, std::memory_order_relaxed); }
  static std::int64_t used() { return used_.load(std::memory_order_relaxed); }
  static std::int64_t free() { return capacity() - used(); }

  // Counts bytes of a new text's storage; refuses what would pass the capacity.
  static void take(std::size_t bytes) {
    const auto n = static_cast<std::int64_t>(bytes);
    if (used_.fetch_add(n, std::memory_order_relaxed) + n > capacity()) {
      used_.fetch_sub(n, std::memory_order_relaxed);
      throw TextPoolExhausted();
    }
  }
  static void give(std::size_t bytes) {
    used_.fetch_sub(static_cast<std::int64_t>(bytes), std::memory_order_relaxed);
  }
  // Counts storage that cannot be refused where it is taken (the big-number library's); a pool
  // driven past its capacity this way refuses the next text instead.
  static void account(std::int64_t bytes) { used_.fetch_add(bytes, std::memory_order_relaxed); }

 private:
  static inline std::atomic<std::int64_t> capacity_{DefaultCapacity};
  static inline std::atomic<std::int64_t> used_{0};
};

// The allocator of Text: the heap, with every byte counted in the text pool.
template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() noexcept = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}  // NOLINT: converting, as allocators are

  T* allocate(std::size_t n) {
    TextPool::take(n * sizeof(T));
    try {
      return std::allocator<T>().allocate(n);
    } catch (...) {
      TextPool::give(n * sizeof(T));
      throw;
    }
  }
  void deallocate(T* p, std::size_t n) noexcept {
    std::allocator<T>().deallocate(p, n);
    TextPool::give(n * sizeof(T));
  }
  template <class U>
  friend bool operator==(const PoolAllocator&, const PoolAllocator<U>&) noexcept {
    return true;
  }
};

// Every text of the program (sheet lines, search texts, formula texts, big-number operands and
// results) is a byte string in code page 437, counted in the text pool. UTF-8 exists only at the
// edges: terminal input and output, key scripts and screen dumps, which use std::string.
using Text = std::basic_string<char, std::char_traits<char>, PoolAllocator<char>>;

// Empties a text and gives its storage back to the pool (clear() keeps the storage).
inline void releaseText(Text& text) {
  Text().swap(text);
}

// A text from a standard string: a number std::to_string wrote, a file path.
inline Text toText(std::string_view text) {
  return Text(text);
}

}  // namespace formulon
