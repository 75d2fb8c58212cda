#include "bignum/factor_job.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <filesystem>

#include "bignum/word_factorization.h"
#include "platform/files.h"

namespace formulon::bignum {

namespace {

// The signals that end the helper, each after it has removed its folder: the kernel sends
// SIGTERM when the program has ended (PR_SET_PDEATHSIG), a closed terminal sends SIGHUP to its
// foreground group, and a shell's Ctrl+C sends SIGINT to it. They stay blocked from the fork
// until the helper has its handlers, so that one arriving in between waits for them.
constexpr int EndSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The child starts with the program's handlers, and every signal blocked so that none of them
// runs there; the helper gets the default handlers, with only the end signals blocked.
void takeOverSignals() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &action, nullptr);
  sigset_t ends;
  sigemptyset(&ends);
  for (int signal : EndSignals) sigaddset(&ends, signal);
  ::sigprocmask(SIG_SETMASK, &ends, nullptr);
}

// Every signal blocked while it lives: the program's own handlers wait until the fork is over.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_SETMASK, &all, &before_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// The helper writes its factors into the pipe; its other standard streams, which belong to the
// program's terminal, go to /dev/null.
void redirectStandardStreams(int output) {
  ::dup2(output, STDOUT_FILENO);
  const int null = ::open("/dev/null", O_RDWR);
  if (null < 0) return;
  for (int stream : {STDIN_FILENO, STDERR_FILENO}) ::dup2(null, stream);
  if (null > STDERR_FILENO) ::close(null);
}

// Between the fork and the exec: async-signal-safe calls only. argv is helper, folder, N.
[[noreturn]] void execHelper(char* const argv[], int output, pid_t parent) {
  takeOverSignals();
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  // The program ended before the kernel could be asked to tell: nobody else removes the folder.
  if (::getppid() != parent) {
    ::rmdir(argv[1]);
    ::_exit(1);
  }
  redirectStandardStreams(output);
  ::execv(argv[0], argv);
  ::rmdir(argv[1]);
  ::_exit(127);
}

bool isDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The helper's output: one line "prime exponent" per prime.
bool parseFactors(std::string_view text, Factorization& factors) {
  factors.clear();
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::size_t blank = text.find(' ');
    if (end == std::string_view::npos || blank > end) return false;
    const std::string_view prime = text.substr(0, blank);
    const std::string_view exponent = text.substr(blank + 1, end - blank - 1);
    if (!isDigits(prime) || !isDigits(exponent)) return false;
    PrimePower power{BigInteger(prime), 0};
    const auto parsed =
        std::from_chars(exponent.data(), exponent.data() + exponent.size(), power.exponent);
    if (parsed.ec != std::errc() || power.exponent == 0) return false;
    factors.push_back(std::move(power));
    text.remove_prefix(end + 1);
  }
  return true;
}

}  // namespace

std::string factorHelperFor(const std::string& programDirectory) {
  if (programDirectory.empty()) return {};
  const std::string folders[] = {"", std::string(InstalledHelperFolder) + "/"};
  for (const std::string& folder : folders) {
    const std::string path = programDirectory + folder + std::string(FactorHelperName);
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

std::string factorHelper() {
  return factorHelperFor(platform::programDirectory());
}

FactorJob::FactorJob(const BigInteger& n, const std::string& helper) : n_(n) {
  if (n.fitsBits(64)) {
    result_ = factorWord(n.low64());
    state_ = State::Done;
    return;
  }
  if (!helper.empty()) start(helper);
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

void FactorJob::start(const std::string& helper) {
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (error) return;
  std::string pattern = (temporary / "formulon-factor-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return;
  folder_ = pattern;
  // Made before the fork, so that the child allocates nothing.
  std::string path = helper;
  std::string folder = folder_;
  std::string digits{std::string_view(n_.text(ZeroText::Digit))};
  char* const argv[] = {path.data(), folder.data(), digits.data(), nullptr};
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    removeFolder();
    return;
  }
  const pid_t parent = ::getpid();
  pid_t child = -1;
  {
    const SignalsHeld held;
    child = ::fork();
    if (child == 0) execHelper(argv, ends[1], parent);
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
  const bool checked = exited && parseFactors(received_, result_) && product(result_) == n_ &&
                       ascendingPrimes(result_);
  state_ = checked ? State::Done : State::Failed;
}

void FactorJob::removeFolder() {
  if (folder_.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(folder_, error);
  folder_.clear();
}

}  // namespace formulon::bignum
