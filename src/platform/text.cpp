#include "platform/text.h"

#include <unistd.h>

#include <algorithm>

namespace formulon {

std::int64_t TextPool::defaultCapacity() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return SmallestDefaultCapacity;
  const std::int64_t quarter = static_cast<std::int64_t>(pages) * pageSize / 4;
  return std::clamp(quarter, SmallestDefaultCapacity, LargestDefaultCapacity);
}

}  // namespace formulon
