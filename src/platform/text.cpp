#include "platform/text.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>

namespace formulon {

std::int64_t TextPool::defaultCapacity() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return SmallestDefaultCapacity;
  const std::int64_t quarter = static_cast<std::int64_t>(pages) * pageSize / 4;
  return std::clamp(quarter, SmallestDefaultCapacity, LargestDefaultCapacity);
}

// One mapping. `holds` counts the pieces not yet released, and one more while the arena is
// open: whoever brings it to zero, the closing scope or the last release, unmaps the block.
struct TextArena::Block {
  std::atomic<char*> begin{nullptr};
  char* end = nullptr;
  char* next = nullptr;  // where the next piece goes; only the opening thread moves it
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

std::uintptr_t pageSize() {
  static const auto size = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

char* pageUp(char* at) {
  const std::uintptr_t mask = pageSize() - 1;
  return reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(at) + mask) & ~mask);
}

char* pageDown(char* at) {
  return reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(at) & ~(pageSize() - 1));
}

// A block of huge pages where the system gives them: a fault a page of 4 KiB, taken while the
// lines are copied in, costs more than the copying.
constexpr std::size_t HugePage = std::size_t{2} * 1024 * 1024;

// A mapping of at least `bytes`, beginning on a huge page when it is that large; the start and
// the length through `length`, or null.
char* mapArena(std::size_t bytes, std::size_t& length) {
  const bool huge = bytes >= HugePage;
  const std::size_t unit = huge ? HugePage : pageSize();
  length = (bytes + unit - 1) & ~(unit - 1);
  const std::size_t mapped = huge ? length + HugePage : length;
  void* mapping =
      ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return nullptr;
  char* start = static_cast<char*>(mapping);
  if (!huge) return start;
  // The slack before the first huge page and after the last goes back.
  char* aligned = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(start) + HugePage - 1) &
                                          ~(HugePage - 1));
  if (aligned > start) ::munmap(start, static_cast<std::size_t>(aligned - start));
  char* tail = aligned + length;
  char* end = start + mapped;
  if (tail < end) ::munmap(tail, static_cast<std::size_t>(end - tail));
  ::madvise(aligned, length, MADV_HUGEPAGE);
  return aligned;
}

char* poisoned(char* mapping, std::size_t length) {
  if (mapping != nullptr) ASAN_POISON_MEMORY_REGION(mapping, length);
  return mapping;
}

}  // namespace

TextArena::Scope::Scope(std::size_t bytes) {
  assert(open_ == nullptr);
  if (bytes == 0) return;
  auto& slots = blocks();
  auto free = std::find_if(slots.begin(), slots.end(),
                           [](const Block& block) { return block.begin.load() == nullptr; });
  if (free == slots.end()) return;
  std::size_t length = 0;
  char* mapping = poisoned(mapArena(bytes, length), length);
  if (mapping == nullptr) return;
  Block& block = *free;
  block.end = mapping + length;
  block.next = mapping;
  block.holds.store(1);
  block.begin.store(mapping);
  liveArenas_.fetch_add(1, std::memory_order_release);
  open_ = &block;
}

namespace {

// A block whose pieces all stayed in their texts' own buffers has no pages left by now.
void unmap(TextArena::Block& block, std::atomic<int>& live) {
  char* begin = block.begin.load();
  if (block.end > begin) {
    ASAN_UNPOISON_MEMORY_REGION(begin, static_cast<std::size_t>(block.end - begin));
    ::munmap(begin, static_cast<std::size_t>(block.end - begin));
  }
  block.begin.store(nullptr);
  live.fetch_sub(1, std::memory_order_release);
}

}  // namespace

// The pages after the last piece go back at once.
TextArena::Scope::~Scope() {
  Block* block = open_;
  if (block == nullptr) return;
  open_ = nullptr;
  char* usedEnd = pageUp(block->next);
  if (usedEnd < block->end) {
    ASAN_UNPOISON_MEMORY_REGION(usedEnd, static_cast<std::size_t>(block->end - usedEnd));
    ::munmap(usedEnd, static_cast<std::size_t>(block->end - usedEnd));
    block->end = usedEnd;
  }
  if (block->holds.fetch_sub(1) == 1) unmap(*block, liveArenas_);
}

void* TextArena::carveFromOpen(std::size_t bytes, std::size_t alignment) noexcept {
  Block& block = *open_;
  const auto at = reinterpret_cast<std::uintptr_t>(block.next);
  char* piece = reinterpret_cast<char*>((at + alignment - 1) & ~(alignment - 1));
  if (piece > block.end || bytes > static_cast<std::size_t>(block.end - piece)) return nullptr;
  block.next = piece + bytes + std::min(Gap, static_cast<std::size_t>(block.end - piece) - bytes);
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
    char* first = pageUp(at);
    char* last = pageDown(at + bytes);
    if (first < last) ::madvise(first, static_cast<std::size_t>(last - first), MADV_DONTNEED);
    if (block.holds.fetch_sub(1) == 1) unmap(block, liveArenas_);
    return true;
  }
  return false;
}

}  // namespace formulon
