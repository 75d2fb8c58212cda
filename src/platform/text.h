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
  // The capacity before the program sets one, and the least it chooses by itself.
  static constexpr std::int64_t SmallestDefaultCapacity = std::int64_t{64} * 1024 * 1024;
  static constexpr std::int64_t LargestDefaultCapacity = std::int64_t{4} * 1024 * 1024 * 1024;
  // The capacity the program takes unless told otherwise: a quarter of the physical memory,
  // within the two bounds above, so that products, quotients and roots of operands with ten
  // million digits fit on a machine of 2 GiB and more.
  static std::int64_t defaultCapacity();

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
  static inline std::atomic<std::int64_t> capacity_{SmallestDefaultCapacity};
  static inline std::atomic<std::int64_t> used_{0};
};

// Blocks that many texts are carved from one after another, so that loading a file of thousands
// of lines makes one allocation instead of one a line, and touches its memory in one go. An arena
// serves only the thread that opened it, and only while it is open; its pieces are counted in
// the text pool one by one like any text's storage. The block goes back once it is closed and
// every piece carved from it has been released; a released piece's whole pages go back at once,
// so that a long line that is dropped does not keep its memory.
class TextArena {
 public:
  // Texts made on this thread while the scope lives are carved from a block of `bytes` (when
  // one can be had; else they come from the heap as always).
  class Scope {
   public:
    explicit Scope(std::size_t bytes);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };

  // Bytes left between two pieces. With the address sanitizer they are poisoned, as is a piece
  // once it is released, so that a read past a loaded line is caught as it is on the heap.
#if defined(__SANITIZE_ADDRESS__)
  static constexpr std::size_t Gap = 32;
#else
  static constexpr std::size_t Gap = 0;
#endif

  // A piece of the open arena of this thread, or null when there is none or it has no room.
  static void* carve(std::size_t bytes, std::size_t alignment) noexcept {
    return open_ == nullptr ? nullptr : carveFromOpen(bytes, alignment);
  }
  // Releases a piece when it was carved from an arena; false for a block of the heap.
  static bool release(void* piece, std::size_t bytes) noexcept {
    return liveArenas_.load(std::memory_order_acquire) != 0 && releaseCarved(piece, bytes);
  }

  struct Block;  // one arena's mapping (text.cpp)

 private:
  static void* carveFromOpen(std::size_t bytes, std::size_t alignment) noexcept;
  static bool releaseCarved(void* piece, std::size_t bytes) noexcept;
  static inline thread_local Block* open_ = nullptr;
  static inline std::atomic<int> liveArenas_{0};
};

// The allocator of Text: the heap, or an open arena, with every byte counted in the text pool.
template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() noexcept = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}  // NOLINT: converting, as allocators are

  T* allocate(std::size_t n) {
    TextPool::take(n * sizeof(T));
    if (void* piece = TextArena::carve(n * sizeof(T), alignof(T))) return static_cast<T*>(piece);
    try {
      return std::allocator<T>().allocate(n);
    } catch (...) {
      TextPool::give(n * sizeof(T));
      throw;
    }
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (!TextArena::release(p, n * sizeof(T))) std::allocator<T>().deallocate(p, n);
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
