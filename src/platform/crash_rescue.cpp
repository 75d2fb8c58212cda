#include "platform/crash_rescue.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string_view>

#include "platform/files.h"

namespace formulon::platform {
namespace {

// Two slots: the main flow fills the one the handler cannot be reading, then hands it over, so
// a crash in the middle of a refill still finds a whole copy.
CrashRescue slots[2];
std::atomic<int> readySlot{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads it");

bool writeAll(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool writeNewFile(const char* path, std::string_view bytes) noexcept {
  int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlink(path);
  return ok;
}

}  // namespace

void keepCrashRescue(CrashRescue rescue) {
  const int next = readySlot.load(std::memory_order_relaxed) == 0 ? 1 : 0;
  slots[next] = std::move(rescue);
  readySlot.store(next, std::memory_order_release);
}

void writeCrashRescue() noexcept {
  const int ready = readySlot.load(std::memory_order_acquire);
  if (ready < 0) return;
  const CrashRescue& rescue = slots[ready];
  if (rescue.path.empty()) return;
  const bool saved = makePrivateDirectory(rescue.directory.c_str()) &&
                     writeNewFile(rescue.path.c_str(), rescue.bytes);
  writeAll(STDERR_FILENO, saved ? rescue.savedNotice : rescue.failedNotice);
}

}  // namespace formulon::platform
