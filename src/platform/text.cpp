#include "platform/text.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <mutex>
#include <utility>

namespace formulon {

std::int64_t TextPool::defaultCapacity() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return SmallestDefaultCapacity;
  const std::int64_t quarter = static_cast<std::int64_t>(pages) * pageSize / 4;
  return std::clamp(quarter, SmallestDefaultCapacity, LargestDefaultCapacity);
}

// One mapping. `holds` counts the pieces not yet released, and one more while the arena is
// open: whoever brings it to zero, the closing scope or the last release, lets the block go.
struct TextArena::Block {
  std::atomic<char*> begin{nullptr};
  char* end = nullptr;
  char* next = nullptr;  // where the next piece goes; only the opening thread moves it
  std::size_t unit = 0;  // its page size: what its length is a multiple of
  std::atomic<std::size_t> holds{0};
};

namespace {

// Arenas alive at once: each load makes one, and it lives as long as one of its lines does. When
// all are taken, texts come from the heap.
constexpr std::size_t ArenaSlots = 4;

std::array<TextArena::Block, ArenaSlots>& blocks() {
  static std::array<TextArena::Block, ArenaSlots> slots;
  return slots;
}

std::size_t pageSize() {
  static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

char* roundedUp(char* at, std::size_t unit) {
  return reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(at) + unit - 1) & ~(unit - 1));
}

char* roundedDown(char* at, std::size_t unit) {
  return reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(at) & ~(unit - 1));
}

std::size_t distance(const char* from, const char* to) {
  return static_cast<std::size_t>(to - from);
}

// A block of huge pages where the system gives them: a fault a page of 4 KiB, taken while the
// lines are copied in, costs more than the copying.
constexpr std::size_t HugePage = std::size_t{2} * 1024 * 1024;

struct Mapping {
  char* begin = nullptr;
  std::size_t length = 0;
  std::size_t unit = 0;
};

// The block of the last arena that went, kept for the next: the memory-full recovery empties the
// sheet and loads it again at once, into memory that is already there.
struct Spare {
  std::mutex lock;
  Mapping mapping;
};

Spare& spare() {
  static Spare kept;
  return kept;
}

void giveBack(const Mapping& mapping) {
  ASAN_UNPOISON_MEMORY_REGION(mapping.begin, mapping.length);
  ::munmap(mapping.begin, mapping.length);
}

// A new mapping of at least `bytes`, of huge pages when it is that large.
Mapping newMapping(std::size_t bytes) {
  const std::size_t unit = bytes >= HugePage ? HugePage : pageSize();
  const std::size_t length = (bytes + unit - 1) & ~(unit - 1);
  // A huge page must begin on its own boundary: map one more and give back what lies outside.
  const std::size_t mapped = unit == HugePage ? length + HugePage : length;
  void* start = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) return {};
  char* first = static_cast<char*>(start);
  char* aligned = roundedUp(first, unit);
  char* last = first + mapped;
  if (aligned > first) ::munmap(first, distance(first, aligned));
  if (aligned + length < last) ::munmap(aligned + length, distance(aligned + length, last));
  if (unit == HugePage) ::madvise(aligned, length, MADV_HUGEPAGE);
  return {aligned, length, unit};
}

// The spare block when it is large enough, else a new one; poisoned until pieces are carved.
Mapping mapping(std::size_t bytes) {
  Mapping kept;
  {
    const std::lock_guard<std::mutex> guard(spare().lock);
    kept = std::exchange(spare().mapping, Mapping{});
  }
  if (kept.begin != nullptr && kept.length < bytes) {
    giveBack(kept);
    kept = {};
  }
  Mapping block = kept.begin != nullptr ? kept : newMapping(bytes);
  if (block.begin != nullptr) ASAN_POISON_MEMORY_REGION(block.begin, block.length);
  return block;
}

// The block becomes the spare, and the spare it replaces goes back.
void letGo(TextArena::Block& block, std::atomic<int>& live) {
  char* begin = block.begin.load();
  Mapping old{begin, distance(begin, block.end), block.unit};
  if (old.length > 0) {
    const std::lock_guard<std::mutex> guard(spare().lock);
    std::swap(old, spare().mapping);
  }
  if (old.begin != nullptr && old.length > 0) giveBack(old);
  block.begin.store(nullptr);
  live.fetch_sub(1, std::memory_order_release);
}

}  // namespace

TextArena::Scope::Scope(std::size_t bytes) {
  assert(open_ == nullptr);
  if (bytes == 0) return;
  auto& slots = blocks();
  auto free = std::find_if(slots.begin(), slots.end(),
                           [](const Block& block) { return block.begin.load() == nullptr; });
  if (free == slots.end()) return;
  const Mapping taken = mapping(bytes);
  if (taken.begin == nullptr) return;
  Block& block = *free;
  block.end = taken.begin + taken.length;
  block.next = taken.begin;
  block.unit = taken.unit;
  block.holds.store(1);
  block.begin.store(taken.begin);
  liveArenas_.fetch_add(1, std::memory_order_release);
  open_ = &block;
}

// The whole pages after the last piece go back at once.
TextArena::Scope::~Scope() {
  Block* block = open_;
  if (block == nullptr) return;
  open_ = nullptr;
  char* usedEnd = roundedUp(block->next, block->unit);
  if (usedEnd < block->end) {
    giveBack({usedEnd, distance(usedEnd, block->end), block->unit});
    block->end = usedEnd;
  }
  if (block->holds.fetch_sub(1) == 1) letGo(*block, liveArenas_);
}

void* TextArena::carveFromOpen(std::size_t bytes, std::size_t alignment) noexcept {
  Block& block = *open_;
  char* piece = roundedUp(block.next, alignment);
  if (piece > block.end || bytes > distance(piece, block.end)) return nullptr;
  block.next = piece + bytes + std::min(Gap, distance(piece, block.end) - bytes);
  block.holds.fetch_add(1, std::memory_order_relaxed);
  ASAN_UNPOISON_MEMORY_REGION(piece, bytes);
  return piece;
}

bool TextArena::releaseCarved(void* piece, std::size_t bytes) noexcept {
  char* at = static_cast<char*>(piece);
  for (Block& block : blocks()) {
    char* begin = block.begin.load(std::memory_order_acquire);
    if (begin == nullptr || at < begin || at >= block.end) continue;
    ASAN_POISON_MEMORY_REGION(at, bytes);
    // Nothing else lies on the pages wholly inside the piece.
    char* first = roundedUp(at, pageSize());
    char* last = roundedDown(at + bytes, pageSize());
    if (first < last) ::madvise(first, distance(first, last), MADV_DONTNEED);
    if (block.holds.fetch_sub(1) == 1) letGo(block, liveArenas_);
    return true;
  }
  return false;
}

}  // namespace formulon
