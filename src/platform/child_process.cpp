#include "platform/child_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace formulon::platform {

namespace {

// The children alive, where the exit paths that do not unwind reach them: a signal handler sees
// only static storage. A slot is filled folder first and pid last, and emptied pid first, so a
// handler that cuts in sees a whole entry or none.
struct LiveChild {
  volatile sig_atomic_t pid = 0;
  char folder[1024] = {};
};
constexpr int MostChildren = 64;
std::array<LiveChild, MostChildren> liveTable;

int takeSlot(const std::string& folder) {
  if (folder.size() >= sizeof liveTable[0].folder) return -1;
  for (int slot = 0; slot < MostChildren; ++slot) {
    LiveChild& child = liveTable[static_cast<std::size_t>(slot)];
    if (child.pid != 0 || child.folder[0] != '\0') continue;
    std::memcpy(child.folder, folder.c_str(), folder.size() + 1);
    return slot;
  }
  return -1;
}

void giveBackSlot(int slot) {
  if (slot < 0) return;
  LiveChild& child = liveTable[static_cast<std::size_t>(slot)];
  child.pid = 0;
  child.folder[0] = '\0';
}

// The child leads a process group of its own, so that whatever it starts dies with it: the group
// is killed, and the child alone should the group not be there.
void killGuest(pid_t pid) {
  if (::kill(-pid, SIGKILL) != 0) ::kill(pid, SIGKILL);
}

void reap(pid_t pid) {
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// $TMPDIR when it names a folder by its absolute path, else /tmp.
std::string makeFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = base != nullptr && base[0] == '/' ? base : "/tmp";
  pattern += "/formulon-guest-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// Every signal blocked while it lives: the program's own handlers must not run in the child
// between the vfork and the exec, nor in the parent while the table is half filled.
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

// The default action of every signal, with those in `blocked` blocked.
void defaultSignals(std::initializer_list<int> blocked) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &action, nullptr);
  sigset_t mask;
  sigemptyset(&mask);
  for (int signal : blocked) sigaddset(&mask, signal);
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
}

// The three standard streams, and no other descriptor of the program's (its working file, a
// --sounds file): a guest sees none of them.
void standardStreams(int output) {
  ::dup2(output, STDOUT_FILENO);
  const int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    for (int stream : {STDIN_FILENO, STDERR_FILENO}) ::dup2(null, stream);
  }
  ::close_range(STDERR_FILENO + 1, ~0U, 0);
}

// Between the vfork and the exec: system calls only, on memory the parent does not read.
[[noreturn]] void runChild(char* const argv[], int output, pid_t parent) {
  // Before the exec, and so before the parent goes on (vfork): it never sees the child outside
  // its group.
  if (::setpgid(0, 0) != 0) ::_exit(127);
  // The signals that tell a guest to end stay blocked until it takes them.
  defaultSignals({SIGTERM, SIGHUP, SIGINT});
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  // The program ended before the kernel could be asked to tell: nobody would stop the child.
  if (::getppid() != parent) ::_exit(127);
  standardStreams(output);
  char* const environment[] = {nullptr};
  if (::chdir(argv[1]) == 0) ::execve(argv[0], argv, environment);
  ::_exit(127);
}

// The forked copy: /dev/null for the standard streams, the pipe as descriptor 3, nothing else.
[[noreturn]] void runForked(const std::function<int(int)>& work, int output, pid_t parent) {
  defaultSignals({});
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);
  constexpr int Output = STDERR_FILENO + 1;
  if (output != Output) {
    ::dup2(output, Output);
    ::close(output);
  }
  const int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(null, stream);
  }
  ::close_range(Output + 1, ~0U, 0);
  ::_exit(work(Output));
}

int openPidDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
  const long descriptor = ::syscall(SYS_pidfd_open, pid, 0);
  if (descriptor >= 0) {
    ::fcntl(static_cast<int>(descriptor), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(descriptor);
  }
#endif
  return -1;
}

}  // namespace

// Raw directory reads, unlinkat and rmdir only.
void removeGuestFolder(const char* path) {
  const int folder = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder >= 0) {
    alignas(dirent64) char buffer[2048];
    ssize_t length = 0;
    while ((length = ::getdents64(folder, buffer, sizeof buffer)) > 0) {
      for (ssize_t offset = 0; offset < length;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
        offset += entry->d_reclen;
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") ::unlinkat(folder, entry->d_name, 0);
      }
    }
    ::close(folder);
  }
  ::rmdir(path);
}

std::optional<ChildProcess> ChildProcess::spawn(const std::string& program,
                                                const std::vector<std::string>& arguments) {
  ChildProcess child;
  child.folder_ = makeFolder();
  if (child.folder_.empty()) return std::nullopt;
  child.slot_ = takeSlot(child.folder_);
  // Made before the vfork, so that the child allocates nothing.
  std::vector<std::string> words = {program, child.folder_};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int ends[2];
  if (child.slot_ < 0 || ::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;  // drops the folder
  const pid_t parent = ::getpid();
  {
    const SignalsHeld held;
    // vfork: the child borrows the program's memory until its exec instead of copying its page
    // tables, which for the text pool took milliseconds. runChild only makes system calls.
    child.pid_ = ::vfork();
    if (child.pid_ == 0) runChild(argv.data(), ends[1], parent);
    if (child.pid_ > 0) liveTable[static_cast<std::size_t>(child.slot_)].pid = child.pid_;
  }
  if (!child.keepOutput(ends)) return std::nullopt;
  return child;
}

std::optional<ChildProcess> ChildProcess::fork(const std::function<int(int output)>& work) {
  ChildProcess child;
  child.slot_ = takeSlot({});
  int ends[2];
  if (child.slot_ < 0 || ::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t parent = ::getpid();
  {
    const SignalsHeld held;
    child.pid_ = ::fork();
    if (child.pid_ == 0) runForked(work, ends[1], parent);
    if (child.pid_ > 0) liveTable[static_cast<std::size_t>(child.slot_)].pid = child.pid_;
  }
  if (!child.keepOutput(ends)) return std::nullopt;
  return child;
}

// The parent's side of the pipe, once the child is started (or has failed to start).
bool ChildProcess::keepOutput(const int ends[2]) {
  ::close(ends[1]);
  output_ = ends[0];
  if (pid_ < 0) return false;
  ::fcntl(output_, F_SETFL, O_NONBLOCK);
  pidDescriptor_ = openPidDescriptor(pid_);
  return true;
}

ChildProcess::~ChildProcess() {
  stop();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept {
  *this = std::move(other);
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this == &other) return *this;
  stop();
  pid_ = other.pid_;
  output_ = other.output_;
  pidDescriptor_ = other.pidDescriptor_;
  slot_ = other.slot_;
  folder_ = std::move(other.folder_);
  other.release();
  return *this;
}

void ChildProcess::release() {
  pid_ = -1;
  output_ = -1;
  pidDescriptor_ = -1;
  slot_ = -1;
  folder_.clear();
}

ChildProcess::Output ChildProcess::read(std::string& out, std::size_t limit) {
  return readInto(out, limit);
}

ChildProcess::Output ChildProcess::read(Text& out, std::size_t limit) {
  return readInto(out, limit);
}

template <class String>
ChildProcess::Output ChildProcess::readInto(String& out, std::size_t limit) {
  char buffer[4096];
  while (output_ >= 0) {
    const ssize_t n = ::read(output_, buffer, sizeof buffer);
    if (n > 0) {
      const std::size_t count = static_cast<std::size_t>(n);
      if (out.size() + count > limit) {
        out.append(buffer, limit - out.size());
        return Output::TooLong;
      }
      out.append(buffer, count);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return Output::Open;
    } else {
      ::close(output_);
      output_ = -1;
    }
  }
  return Output::Closed;
}

void ChildProcess::waitFor(std::chrono::milliseconds time) const {
  pollfd watched[2];
  nfds_t count = 0;
  if (output_ >= 0) watched[count++] = {output_, POLLIN, 0};
  if (pidDescriptor_ >= 0 && pid_ > 0) watched[count++] = {pidDescriptor_, POLLIN, 0};
  ::poll(watched, count, static_cast<int>(time.count()));
}

// Not yet reaped, here or by endChildren(): the pid cannot have been given to another process.
bool ChildProcess::stillOurs() const {
  return pid_ > 0 && liveTable[static_cast<std::size_t>(slot_)].pid == pid_;
}

bool ChildProcess::ended() {
  if (!stillOurs()) return true;
  if (::waitpid(pid_, nullptr, WNOHANG) != pid_) return false;
  liveTable[static_cast<std::size_t>(slot_)].pid = 0;
  pid_ = -1;
  return true;
}

void ChildProcess::hold() {
  if (stillOurs()) ::kill(pid_, SIGSTOP);
}

void ChildProcess::letGo() {
  if (stillOurs()) ::kill(pid_, SIGCONT);
}

void ChildProcess::stop() {
  if (stillOurs()) {
    killGuest(pid_);
    reap(pid_);
    liveTable[static_cast<std::size_t>(slot_)].pid = 0;
  }
  pid_ = -1;
  for (int* descriptor : {&output_, &pidDescriptor_}) {
    if (*descriptor >= 0) ::close(*descriptor);
    *descriptor = -1;
  }
  if (!folder_.empty()) removeGuestFolder(folder_.c_str());
  folder_.clear();
  giveBackSlot(slot_);
  slot_ = -1;
}

void endChildren() {
  for (LiveChild& child : liveTable) {
    if (child.pid > 0) killGuest(child.pid);
  }
  for (LiveChild& child : liveTable) {
    if (child.pid > 0) reap(child.pid);
    child.pid = 0;
    if (child.folder[0] != '\0') removeGuestFolder(child.folder);
    child.folder[0] = '\0';
  }
}

int liveChildren() {
  int count = 0;
  for (const LiveChild& child : liveTable) count += child.pid > 0 ? 1 : 0;
  return count;
}

}  // namespace formulon::platform
