#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace formulon::platform {

namespace {

void closeQuietly(int fd) {
  if (fd >= 0) ::close(fd);
}

// Hands the pieces to the system as they lie, as many at a time as one call takes; a short
// write goes on from where it stopped.
bool writeAll(int fd, std::span<const std::string_view> pieces) {
  std::array<iovec, IOV_MAX> vectors;
  while (!pieces.empty()) {
    const std::size_t count = std::min(pieces.size(), vectors.size());
    for (std::size_t i = 0; i < count; ++i)
      vectors[i] = {const_cast<char*>(pieces[i].data()), pieces[i].size()};
    iovec* next = vectors.data();
    iovec* const end = next + count;
    while (next != end) {
      const ssize_t n = ::writev(fd, next, static_cast<int>(end - next));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      // Past the pieces written whole, then into the one written in part.
      auto written = static_cast<std::size_t>(n);
      while (next != end && written >= next->iov_len) written -= next++->iov_len;
      if (next != end) {
        next->iov_base = static_cast<char*>(next->iov_base) + written;
        next->iov_len -= written;
      }
    }
    pieces = pieces.subspan(count);
  }
  return true;
}

bool isSymbolicLink(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The file a path finally names: a symbolic link is replaced through, not over. Nothing for a
// link that leads nowhere or round in a loop: replacing it would put a file in the link's place.
std::optional<std::string> resolvedTarget(const std::string& path) {
  // A path where nothing exists yet also comes back unchanged, so a new file can be made there.
  if (!isSymbolicLink(path)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
  return std::string(resolved);
}

std::string directoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  // "a.txt" gives ".", "/a.txt" gives "/" and "d/a.txt" gives "d".
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The start of a save's temporary file name beside the file it replaces: "." + its name + ".";
// mkostemp's six characters follow.
std::string temporaryPrefix(const std::string& name) {
  return "." + name + ".";
}
constexpr std::size_t TemporaryRandomLength = 6;

// The first block of a file of /proc for this process; "" when it cannot be read.
std::string processFile(const char* path) {
  std::string text;
  if (int fd = ::open(path, O_RDONLY | O_CLOEXEC); fd >= 0) {
    char buffer[4096];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n > 0) text.assign(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// The permissions a newly created file would get (0666 less the umask), read without changing it.
mode_t newFileMode() {
  const std::string status = processFile("/proc/self/status");
  std::size_t at = status.find("Umask:");
  if (at == std::string::npos) return 0644;
  return 0666 & ~static_cast<mode_t>(std::strtoul(status.c_str() + at + 6, nullptr, 8));
}

double secondsOf(const timespec& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

// When this process started, in seconds of the real-time clock, rounded down to the clock tick:
// field 22 of /proc/self/stat counts the ticks from the boot to the start. 0 when it is not
// known, so that nothing counts as older.
double processStartSeconds() {
  const std::string stat = processFile("/proc/self/stat");
  std::size_t at = stat.rfind(')');  // the name before it may hold blanks and parentheses
  for (int field = 2; field < 22 && at != std::string::npos; ++field) at = stat.find(' ', at + 1);
  if (at == std::string::npos) return 0;
  const double ticks = static_cast<double>(std::strtoull(stat.c_str() + at + 1, nullptr, 10));
  timespec real{}, boot{};
  ::clock_gettime(CLOCK_REALTIME, &real);
  ::clock_gettime(CLOCK_BOOTTIME, &boot);
  return secondsOf(real) - secondsOf(boot) + ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

bool isTemporaryName(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + TemporaryRandomLength || !name.starts_with(prefix)) {
    return false;
  }
  const std::string_view random = name.substr(prefix.size());
  return std::all_of(random.begin(), random.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Gives the new file the owner and group of the one it replaces; a process that may not give
// the owner may still give the group (one it belongs to). Failing both is no error.
void keepOwner(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
    // An owner of -1 leaves the owner as it is.
    [[maybe_unused]] int ignored = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  }
}

// The open does not wait for a FIFO's other end; a descriptor that is no regular file is closed.
int openRegular(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat info {};
  // Checks the open descriptor, not the path, so the answer holds for the very file that will be
  // used.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<ByteFile> ByteFile::openForUpdate(const std::string& path) {
  // Without O_CREAT, a link that leads nowhere makes the open fail instead of creating its target.
  int fd = openRegular(path, isSymbolicLink(path) ? O_RDWR : O_RDWR | O_CREAT);
  if (fd < 0) return std::nullopt;
  return ByteFile(fd);
}

std::optional<ByteFile> ByteFile::openForReading(const std::string& path) {
  int fd = openRegular(path, O_RDONLY);
  if (fd < 0) return std::nullopt;
  return ByteFile(fd);
}

bool ByteFile::canOpenForReading(const std::string& path) {
  return openForReading(path).has_value();
}

// One open in the usual case, where the file can be written or is not there.
bool ByteFile::isWriteProtected(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return false;
  }
  return errno != ENOENT && canOpenForReading(path);
}

ByteFile::ByteFile(ByteFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), readFailed_(other.readFailed_) {}

ByteFile& ByteFile::operator=(ByteFile&& other) noexcept {
  // Without this test a move onto itself would close the descriptor and then keep its stale
  // number.
  if (this != &other) {
    closeQuietly(fd_);
    fd_ = std::exchange(other.fd_, -1);
    readFailed_ = other.readFailed_;
  }
  return *this;
}

ByteFile::~ByteFile() {
  closeQuietly(fd_);
}

std::size_t ByteFile::read(char* buffer, std::size_t count) {
  std::size_t total = 0;
  // Short reads are continued until count is reached. Bytes read before an error are still
  // returned, so the caller learns of the error from readFailed().
  while (total < count) {
    ssize_t n = ::read(fd_, buffer + total, count - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) readFailed_ = true;
    if (n <= 0) break;
    total += static_cast<std::size_t>(n);
  }
  return total;
}

std::optional<std::size_t> ByteFile::readAt(std::int64_t offset, char* buffer,
                                            std::size_t count) const {
  std::size_t total = 0;
  while (total < count) {
    ssize_t n = ::pread(fd_, buffer + total, count - total,
                        static_cast<off_t>(offset + static_cast<std::int64_t>(total)));
    if (n < 0 && errno == EINTR) continue;
    // Bytes already read are given up here, and readFailed_ stays as it was, unlike in read().
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    total += static_cast<std::size_t>(n);
  }
  return total;
}

std::int64_t ByteFile::size() const {
  struct stat info {};
  return ::fstat(fd_, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : 0;
}

bool ByteFile::atEnd() {
  // Ends a loop that reads until atEnd(); readFailed() then tells an error from a real end.
  if (readFailed_) return true;
  struct stat info {};
  off_t position = ::lseek(fd_, 0, SEEK_CUR);
  if (position < 0 || ::fstat(fd_, &info) != 0) return true;
  return position >= info.st_size;
}

void ByteFile::seekEnd() {
  ::lseek(fd_, 0, SEEK_END);
}

std::optional<AtomicFileWriter> AtomicFileWriter::create(const std::string& path,
                                                         NewFileMode mode) {
  std::optional<std::string> target = resolvedTarget(path);
  if (!target) return std::nullopt;
  struct stat old {};
  const bool replacing = ::stat(target->c_str(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode)) return std::nullopt;
  std::string temporary = directoryOf(*target) + "/" + temporaryPrefix(nameOf(*target)) + "XXXXXX";
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  if (replacing) keepOwner(fd, old);
  // After the owner: a change of owner clears the set-user and set-group bits.
  if (mode == NewFileMode::Private) {
    ::fchmod(fd, 0600);
  } else {
    ::fchmod(fd, replacing ? (old.st_mode & 07777) : newFileMode());
  }
  return AtomicFileWriter(fd, std::move(*target), std::move(temporary));
}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      failed_(other.failed_),
      target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)) {}

AtomicFileWriter& AtomicFileWriter::operator=(AtomicFileWriter&& other) noexcept {
  if (this != &other) {
    // Swapping leaves this writer's former temporary file with other, whose destructor removes it
    // if it was not committed.
    std::swap(fd_, other.fd_);
    std::swap(failed_, other.failed_);
    std::swap(target_, other.target_);
    std::swap(temporary_, other.temporary_);
  }
  return *this;
}

AtomicFileWriter::~AtomicFileWriter() {
  // No descriptor means commit() has run or the writer was moved from, so there is nothing left to
  // remove.
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(temporary_.c_str());
}

bool AtomicFileWriter::write(std::string_view bytes) {
  return write(std::span<const std::string_view>(&bytes, 1));
}

bool AtomicFileWriter::write(std::span<const std::string_view> pieces) {
  if (fd_ < 0 || failed_) return false;
  if (!writeAll(fd_, pieces)) failed_ = true;
  return !failed_;
}

bool AtomicFileWriter::commit() {
  if (fd_ < 0) return false;
  // The data must reach the disk before the rename; otherwise a power cut could leave the target's
  // name on an incomplete file.
  bool ok = !failed_ && ::fsync(fd_) == 0;
  // The close stands left of && so that it runs even after a failure. Setting fd_ to -1 makes a
  // second commit() return false.
  ok = ::close(std::exchange(fd_, -1)) == 0 && ok;
  if (ok) ok = ::rename(temporary_.c_str(), target_.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary_.c_str());
    return false;
  }
  // Make the rename itself durable.
  if (int directory = ::open(directoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return true;
}

void removeStaleTemporaries(const std::string& path) {
  const std::optional<std::string> target = resolvedTarget(path);
  if (!target) return;
  DIR* folder = ::opendir(directoryOf(*target).c_str());
  if (folder == nullptr) return;
  const std::string prefix = temporaryPrefix(nameOf(*target));
  const double started = processStartSeconds();
  while (const dirent* entry = ::readdir(folder)) {
    if (!isTemporaryName(entry->d_name, prefix)) continue;
    struct stat info {};
    if (::fstatat(::dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && secondsOf(info.st_mtim) < started) {
      ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
  }
  ::closedir(folder);
}

bool removeFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool pathExists(const std::string& path) {
  struct stat info {};
  // lstat looks at the link itself, so its target does not matter.
  return ::lstat(path.c_str(), &info) == 0;
}

bool makePrivateDirectory(const char* path) noexcept {
  char partial[PATH_MAX];
  std::size_t length = 0;
  for (const char* at = path; *at != '\0'; ++at) {
    // Keeps room for the terminator. A path that is too long is refused, though some parents may
    // already have been made.
    if (length + 1 >= sizeof partial) return false;
    // Each parent on the way, as the slash after it is reached.
    if (*at == '/' && length > 0) {
      // Cuts the path here for one mkdir; the slash copied below overwrites the cut. "/a/b" makes
      // "/a", then "/a/b".
      partial[length] = '\0';
      ::mkdir(partial, 0700);
    }
    partial[length++] = *at;
  }
  partial[length] = '\0';
  ::mkdir(partial, 0700);
  struct stat info {};
  // The mkdir results are not looked at, as a folder that exists makes mkdir fail too; what is
  // found here decides. Mode 0755 passes, 0775 does not.
  return ::lstat(partial, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string programDirectory() {
  char path[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  // readlink writes no terminator, so the length comes from n.
  std::string_view self(path, static_cast<std::size_t>(n));
  std::size_t slash = self.rfind('/');
  if (slash == std::string_view::npos) return {};
  return std::string(self.substr(0, slash + 1));
}

}  // namespace formulon::platform
