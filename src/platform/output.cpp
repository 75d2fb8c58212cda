#include "platform/output.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace formulon::platform {

WriteOutcome DescriptorOutput::write(std::string_view bytes) {
  if (error_ == EBADF) return WriteOutcome::Failed;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A descriptor someone else made non-blocking: wait until it takes more.
      pollfd ready{fd_, POLLOUT, 0};
      if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    error_ = errno;
    return error_ == EPIPE ? WriteOutcome::ReaderGone : WriteOutcome::Failed;
  }
  return WriteOutcome::Written;
}

std::string DescriptorOutput::failure() const {
  return std::strerror(error_);
}

namespace {

bool isOpen(int fd) {
  return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// The lowest free number is the closed stream's, as every stream below it is open by then.
void reserve(int fd, int flags) {
  const int null = ::open("/dev/null", flags);
  if (null < 0 || null == fd) return;
  ::dup2(null, fd);
  ::close(null);
}

}  // namespace

StandardStreams reserveStandardStreams() {
  StandardStreams streams;
  if (!isOpen(STDIN_FILENO)) reserve(STDIN_FILENO, O_RDONLY);
  if (!isOpen(STDOUT_FILENO)) {
    reserve(STDOUT_FILENO, O_WRONLY);
    streams.outputOpen = false;
  }
  if (!isOpen(STDERR_FILENO)) {
    reserve(STDERR_FILENO, O_WRONLY);
    streams.errorOpen = false;
  }
  return streams;
}

}  // namespace formulon::platform
