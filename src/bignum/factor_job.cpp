#include "bignum/factor_job.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <filesystem>
#include <string_view>

namespace formulon::bignum {

namespace {

// The signals that end the child, each after removing its folder: the kernel sends SIGTERM when
// the program has ended (PR_SET_PDEATHSIG), a closed terminal sends SIGHUP to its foreground
// group, and a shell's Ctrl+C sends SIGINT to it.
constexpr int EndSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Set in the child only, for its signal handler.
int childFolder = -1;
const char* childFolderPath = nullptr;

// Async-signal-safe: raw directory reads, unlinkat, rmdir and _exit only.
void removeFolderAndEnd(int signal) {
  alignas(dirent64) char buffer[2048];
  ssize_t length = 0;
  while ((length = getdents64(childFolder, buffer, sizeof buffer)) > 0) {
    for (ssize_t offset = 0; offset < length;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
      offset += entry->d_reclen;
      const std::string_view name(entry->d_name);
      if (name != "." && name != "..") ::unlinkat(childFolder, entry->d_name, 0);
    }
  }
  ::rmdir(childFolderPath);
  ::_exit(128 + signal);
}

// The child starts with the program's handlers and mask; it wants none of them.
void takeOverSignals() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &action, nullptr);
  action.sa_handler = removeFolderAndEnd;
  sigfillset(&action.sa_mask);
  for (int signal : EndSignals) ::sigaction(signal, &action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// FLINT and the sanitizers report on the standard streams, which belong to the program's
// terminal.
void silenceStandardStreams() {
  const int null = ::open("/dev/null", O_RDWR);
  if (null < 0) return;
  for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(null, stream);
  if (null > STDERR_FILENO) ::close(null);
}

// One line "prime exponent" per prime.
Text factorsText(const Factorization& factors) {
  Text text;
  for (const PrimePower& factor : factors) {
    text += factor.prime.text() + " " + toText(std::to_string(factor.exponent)) + "\n";
  }
  return text;
}

bool isDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool parseFactors(std::string_view text, Factorization& factors) {
  factors.clear();
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::size_t blank = text.find(' ');
    if (end == std::string_view::npos || blank > end) return false;
    const std::string_view prime = text.substr(0, blank);
    const std::string_view exponent = text.substr(blank + 1, end - blank - 1);
    if (!isDigits(prime) || !isDigits(exponent)) return false;
    PrimePower power{FlintInteger(prime), 0};
    const auto parsed =
        std::from_chars(exponent.data(), exponent.data() + exponent.size(), power.exponent);
    if (parsed.ec != std::errc() || power.exponent == 0) return false;
    factors.push_back(std::move(power));
    text.remove_prefix(end + 1);
  }
  return true;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

[[noreturn]] void runChild(const FlintInteger& n, int output, pid_t parent, const char* folder) {
  childFolderPath = folder;
  childFolder = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  takeOverSignals();
  if (childFolder < 0 || ::chdir(folder) != 0) ::_exit(1);
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != parent) removeFolderAndEnd(SIGTERM);
  silenceStandardStreams();
  const bool written = writeAll(output, factorsText(factorize(n)));
  // Closed before the exit, so that the program sees the end of the output with the output.
  ::close(output);
  ::_exit(written ? 0 : 1);
}

}  // namespace

FactorJob::FactorJob(const FlintInteger& n) : n_(n) {
  if (quickToFactor(n)) {
    result_ = factorize(n);
    state_ = State::Done;
    return;
  }
  start(n);
}

FactorJob::~FactorJob() {
  if (child_ > 0) {
    ::kill(child_, SIGKILL);
    while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (output_ >= 0) ::close(output_);
  removeFolder();
}

void FactorJob::start(const FlintInteger& n) {
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (error) return;
  std::string pattern = (temporary / "formulon-factor-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return;
  folder_ = pattern;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    removeFolder();
    return;
  }
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    runChild(n, ends[1], parent, folder_.c_str());
  }
  ::close(ends[1]);
  if (child < 0) {
    ::close(ends[0]);
    removeFolder();
    return;
  }
  ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
  child_ = child;
  output_ = ends[0];
  state_ = State::Running;
}

FactorJob::State FactorJob::poll() {
  if (state_ != State::Running) return state_;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(output_, buffer, sizeof buffer);
    if (n > 0) {
      received_.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return state_;
    } else {
      break;  // the end of the output, or the pipe failed
    }
  }
  finish();
  return state_;
}

void FactorJob::waitFor(std::chrono::milliseconds time) {
  if (state_ != State::Running) return;
  pollfd output{output_, POLLIN, 0};
  ::poll(&output, 1, static_cast<int>(time.count()));
}

// The process has closed its output: it has ended or is ending.
void FactorJob::finish() {
  ::close(output_);
  output_ = -1;
  int status = 0;
  while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
  child_ = -1;
  removeFolder();
  const bool exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  state_ = exited && parseFactors(received_, result_) && product(result_) == n_ ? State::Done
                                                                                : State::Failed;
}

void FactorJob::removeFolder() {
  if (folder_.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(folder_, error);
  folder_.clear();
}

}  // namespace formulon::bignum
