// Put in front of the C library with LD_PRELOAD by the real-terminal tests: a read of the file
// whose name ends in $FORMULON_FAIL_READ fails with EIO from byte $FORMULON_FAIL_AFTER on, as a
// disk with a bad block would fail, so that the program's handling of read errors can be seen;
// and each fsync takes $FORMULON_SLOW_FSYNC seconds more, as on a slow disk, so that a save can be
// cut short from outside while it runs.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using ReadFunction = ssize_t (*)(int, void*, size_t);
using SyncFunction = int (*)(int);

bool isFailingFile(int fd) {
  const char* name = std::getenv("FORMULON_FAIL_READ");
  if (name == nullptr || *name == '\0') return false;
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(link.c_str(), path, sizeof path);
  return length > 0 && std::string_view(path, static_cast<std::size_t>(length)).ends_with(name);
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  static const auto real = reinterpret_cast<ReadFunction>(::dlsym(RTLD_NEXT, "read"));
  if (isFailingFile(fd)) {
    const char* after = std::getenv("FORMULON_FAIL_AFTER");
    const off_t limit = after != nullptr ? std::atol(after) : 0;
    const off_t position = ::lseek(fd, 0, SEEK_CUR);
    if (position >= limit) {
      errno = EIO;
      return -1;
    }
    if (position + static_cast<off_t>(count) > limit) count = static_cast<size_t>(limit - position);
  }
  return real(fd, buffer, count);
}

extern "C" int fsync(int fd) {
  static const auto real = reinterpret_cast<SyncFunction>(::dlsym(RTLD_NEXT, "fsync"));
  if (const char* delay = std::getenv("FORMULON_SLOW_FSYNC")) {
    ::sleep(static_cast<unsigned>(std::atoi(delay)));
  }
  return real(fd);
}
