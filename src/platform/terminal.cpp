#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "platform/child_process.h"
#include "platform/crash_rescue.h"
#include "platform/key_decoder.h"
#include "platform/key_queue.h"
#include "platform/osc52.h"
#include "platform/renderer.h"
#include "platform/text_screen.h"

namespace formulon::platform {

namespace {

// Modes switched on at start: the alternate screen, the kitty keyboard protocol (pushed on the
// alternate screen's stack), xterm's modifyOtherKeys, bracketed paste, Alt sending Esc, no
// autowrap (nothing drawn can scroll the screen), and the cursor hidden until a frame shows it.
constexpr std::string_view EnterModes =
    "\x1b[?1049h\x1b[>1u\x1b[>4;2m\x1b[?2004h\x1b[?1036h\x1b[?7l\x1b[?25l";
// Every one of them switched back off, the kitty stack popped before leaving its screen.
constexpr std::string_view LeaveModes =
    "\x1b[<u\x1b[>4m\x1b[?2004l\x1b[?1036l\x1b[?7h\x1b[?25h\x1b[0m\x1b[0 q\x1b[?1049l";

// How long a lone Esc waits for the rest of a sequence, and a paste for its end marker: a paste
// start that lost its end (a terminal cut off mid-paste) must not leave every key typed as text.
constexpr long EscapeTimeoutMs = 40;
constexpr long PasteTimeoutMs = 1000;
// During long work the terminal is read at most this often, and drawn at most ~30 times a second.
constexpr long PollIntervalMs = 10;
constexpr long FrameIntervalMs = 33;

// What the signal handlers need. Handlers can reach only static storage, so this is the one
// object of the program that lives there; the main flow acts on its flags.
struct SignalShared {
  volatile sig_atomic_t active = 0;  // the terminal is in our modes
  int inputFd = -1;
  int outputFd = -1;
  termios saved{};
  int wakeRead = -1;
  int wakeWrite = -1;
  volatile sig_atomic_t endSignal = 0;  // the first signal that asked the program to end
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
  volatile sig_atomic_t crashing = 0;
  bool atExitInstalled = false;
};
SignalShared shared;

// The crash handlers run on a stack of their own, so that a stack overflow still gets its rescue.
alignas(16) char crashStack[64 * 1024];

// Async-signal-safe: write and tcsetattr only.
void writeAllRaw(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void leaveModes() {
  if (!shared.active) return;
  shared.active = 0;
  writeAllRaw(shared.outputFd, LeaveModes);
  ::tcsetattr(shared.inputFd, TCSAFLUSH, &shared.saved);
}

void wake() {
  if (shared.wakeWrite < 0) return;
  int saved = errno;
  char byte = 1;
  [[maybe_unused]] ssize_t ignored = ::write(shared.wakeWrite, &byte, 1);
  errno = saved;
}

void setDefault(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
}

// A fault of the program itself: the terminal back, the copy of the sheet kept ready written to
// a rescue file, then the default action (the faulting instruction runs again and ends the
// program, or the raised signal does).
void onCrashSignal(int signal) {
  int saved = errno;
  if (shared.crashing == 0) {
    shared.crashing = 1;
    leaveModes();
    writeCrashRescue();
    endChildren();
  }
  setDefault(signal);
  ::raise(signal);
  errno = saved;
}

// Any other signal that would end the program: the main flow saves first. Only the first one
// counts; the later ones (a shell forwards its own SIGHUP right after the kernel's when a window
// closes) are already being obeyed and must not cut the save short.
void onEndSignal(int signal) {
  if (shared.endSignal == 0) shared.endSignal = signal;
  wake();
}

void onResize(int) {
  shared.resized = 1;
  wake();
}

void onContinue(int) {
  shared.continued = 1;
  wake();
}

void installHandler(int signal, void (*handler)(int), int flags = SA_RESTART);

// SIGTSTP: give the terminal back, stop, and on waking ask the main flow to take it again.
void onStop(int) {
  int saved = errno;
  leaveModes();
  ::signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(SIGTSTP);
  installHandler(SIGTSTP, onStop);
  shared.continued = 1;
  wake();
  errno = saved;
}

void installHandler(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  ::sigaction(signal, &action, nullptr);
}

// Every signal whose default action ends the program and that a handler can catch, but SIGPIPE
// and SIGXFSZ: the program ignores those, so that a write they would stop fails as an error
// instead. The real-time signals, SIGRTMIN..SIGRTMAX, end it too.
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int EndSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,  SIGALRM,
                              SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};

sigset_t endSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : EndSignals) sigaddset(&set, signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
  return set;
}

void installHandlers() {
  stack_t crash{};
  crash.ss_sp = crashStack;
  crash.ss_size = sizeof crashStack;
  ::sigaltstack(&crash, nullptr);
  for (int signal : CrashSignals) installHandler(signal, onCrashSignal, SA_ONSTACK);
  const sigset_t ends = endSignalSet();
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    if (sigismember(&ends, signal) == 1) installHandler(signal, onEndSignal);
  }
  installHandler(SIGWINCH, onResize);
  installHandler(SIGCONT, onContinue);
  installHandler(SIGTSTP, onStop);
}

void removeHandlers() {
  for (int signal : CrashSignals) setDefault(signal);
  const sigset_t ends = endSignalSet();
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    if (sigismember(&ends, signal) == 1) setDefault(signal);
  }
  for (int signal : {SIGWINCH, SIGCONT, SIGTSTP}) setDefault(signal);
}

long monotonicMs(clockid_t clock) {
  timespec now{};
  ::clock_gettime(clock, &now);
  return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// The coarse clock costs a few nanoseconds, so polling loops may ask it on every call.
long cheapNowMs() {
  return monotonicMs(CLOCK_MONOTONIC_COARSE);
}

TerminalFamily familyOf(const char* term) {
  std::string_view name = term ? term : "";
  return name == "linux" || name.starts_with("rxvt") ? TerminalFamily::Rxvt : TerminalFamily::Xterm;
}

// The Linux console has no clipboard to take a copy.
bool hasClipboard(const char* term) {
  return std::string_view(term ? term : "") != "linux";
}

termios rawModeOf(termios mode) {
  mode.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                         IXON | IXOFF);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  mode.c_cflag |= CS8;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

}  // namespace

double LocalClock::secondsSinceMidnight() {
  timeval now{};
  ::gettimeofday(&now, nullptr);
  tm local{};
  time_t seconds = now.tv_sec;
  ::localtime_r(&seconds, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         static_cast<double>(now.tv_usec) / 1e6;
}

struct TerminalPlatform::Impl {
  explicit Impl(TerminalOptions options) : options_(options) {}

  class TtyKeyboard : public Keyboard {
   public:
    explicit TtyKeyboard(Impl& impl) : impl_(impl) {}
    std::optional<Key> peekKey() override {
      const std::optional<Key> key = impl_.peekKey();
      noteKeys();
      return key;
    }
    std::optional<Key> readKey() override {
      const std::optional<Key> key = impl_.takeKey();
      noteKeys();
      return key;
    }
    bool takeWaitingKey(Key key) override {
      const bool taken = impl_.takeWaitingKey(key);
      noteKeys();
      return taken;
    }
    void discardKeys() override {
      impl_.discardKeys();
      noteKeys();
    }
    void waitKey() override {
      impl_.waitKey();
      noteKeys();
    }

   private:
    // What the terminal has sent is read only at the looks, which come at least now and then;
    // after each, the polling points learn whether a key it read waits.
    void noteKeys() { setKeyMayWait(!impl_.keys_.empty()); }

    Impl& impl_;
  };

  // Every cue rings the terminal's bell; the terminal has no tones.
  class BellSound : public Sound {
   public:
    explicit BellSound(Impl& impl) : impl_(impl) {}
    void beep() override { impl_.bell(); }
    void tone(int, double) override { impl_.bell(); }
    void play(std::string_view) override { impl_.bell(); }

   private:
    Impl& impl_;
  };

  // The text goes to the terminal's clipboard by OSC 52, which xterm, kitty, VTE terminals and
  // tmux (with set-clipboard on) take, also over ssh. The Linux console has no clipboard.
  class TerminalClipboard : public Clipboard {
   public:
    explicit TerminalClipboard(Impl& impl) : impl_(impl) {}
    bool copy(std::string_view utf8) override {
      if (!impl_.started_ || !impl_.clipboardTerminal_) return false;
      impl_.writeOut(clipboardSequence(utf8));
      return true;
    }

   private:
    Impl& impl_;
  };

  bool start(std::string& error);
  void restore();
  std::optional<Key> peekKey();
  std::optional<Key> takeKey();
  bool takeWaitingKey(Key key);
  void discardKeys();
  void waitKey();
  void bell();

  void enterModes();
  void service();
  [[noreturn]] void endProgram(int signal);
  void updateSize();
  void present();
  void presentIfDue();
  void pollIfDue();
  bool readInput();
  int timeoutLeftMs() const;
  void timeOutInput();
  void waitForInput();
  void deliver();
  void writeOut(std::string_view bytes);

  TerminalOptions options_;
  TextScreen screen_;
  TtyKeyboard keyboard_{*this};
  BellSound sound_{*this};
  LocalClock clock_;
  TerminalClipboard clipboard_{*this};
  Platform platform_{screen_, keyboard_, sound_, clock_, &clipboard_};
  std::function<void()> saveHook_;
  std::function<void()> idleHook_;

  bool started_ = false;
  bool ending_ = false;
  bool outputBroken_ = false;
  bool clipboardTerminal_ = true;
  KeyDecoder decoder_;
  std::vector<DecodedInput> decoded_;
  KeyQueue keys_;
  // The keys before this mark had arrived when the last key was taken: they were typed before
  // the work that key started, so they are not typed ahead of it.
  KeyQueue::Mark typedBeforeTake_ = 0;
  long lastByteMs_ = 0;
  long lastPollMs_ = 0;
  long lastFrameMs_ = 0;

  ColourDepth depth_ = ColourDepth::Basic16;
  TerminalView view_;
  std::uint64_t shownGeneration_ = 0;
  bool tooSmall_ = false;
  bool noticeShown_ = false;
  int columns_ = 0;
  int rows_ = 0;
  std::string frame_;
};

bool TerminalPlatform::Impl::start(std::string& error) {
  if (started_) return true;
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return false;
  }
  if (::tcgetattr(STDIN_FILENO, &shared.saved) != 0) {
    error = "the terminal settings cannot be read";
    return false;
  }
  int pipe[2];
  if (::pipe2(pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = "no pipe for signals";
    return false;
  }
  shared.inputFd = STDIN_FILENO;
  shared.outputFd = STDOUT_FILENO;
  shared.wakeRead = pipe[0];
  shared.wakeWrite = pipe[1];
  shared.endSignal = 0;
  shared.resized = 0;
  shared.continued = 0;
  installHandlers();
  if (!shared.atExitInstalled) {
    std::atexit(leaveModes);  // also on exit() from anywhere
    shared.atExitInstalled = true;
  }
  decoder_ = KeyDecoder(familyOf(std::getenv("TERM")));
  clipboardTerminal_ = hasClipboard(std::getenv("TERM"));
  depth_ = colourDepthFor(std::getenv("COLORTERM"), std::getenv("TERM"));
  started_ = true;
  enterModes();
  return true;
}

void TerminalPlatform::Impl::enterModes() {
  termios raw = rawModeOf(shared.saved);
  ::tcsetattr(shared.inputFd, TCSADRAIN, &raw);
  shared.active = 1;
  writeOut(EnterModes);
  updateSize();
  view_.invalidate();
}

void TerminalPlatform::Impl::restore() {
  if (!started_) return;
  started_ = false;
  leaveModes();
  removeHandlers();
  ::close(shared.wakeRead);
  ::close(shared.wakeWrite);
  shared.wakeRead = shared.wakeWrite = -1;
}

void TerminalPlatform::Impl::writeOut(std::string_view bytes) {
  if (outputBroken_) return;
  while (!bytes.empty()) {
    ssize_t n = ::write(shared.outputFd, bytes.data(), bytes.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      outputBroken_ = true;  // the terminal has gone; drawing is pointless from now on
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void TerminalPlatform::Impl::bell() {
  if (!options_.quiet && started_) writeOut("\a");
}

// Acts on what the signal handlers noted.
void TerminalPlatform::Impl::service() {
  if (!started_ || ending_) return;
  if (shared.endSignal != 0) endProgram(shared.endSignal);
  if (shared.continued != 0) {
    shared.continued = 0;
    enterModes();
  }
  if (shared.resized != 0) {
    shared.resized = 0;
    updateSize();
  }
}

// The window closed or the program was told to end: save, give the terminal back, and end as
// the signal would have ended the program. The end signals stay blocked from here on, so none
// can cut the save short; the first of them, raised again, ends the program once they are let
// through.
void TerminalPlatform::Impl::endProgram(int signal) {
  ending_ = true;
  const sigset_t ends = endSignalSet();
  ::sigprocmask(SIG_BLOCK, &ends, nullptr);
  // Nothing unwinds from here: the guests the program started go first, stopped ones too.
  endChildren();
  if (saveHook_) {
    try {
      saveHook_();
    } catch (...) {
      // Nothing can be reported any more; the terminal is still given back.
    }
  }
  restore();
  ::raise(signal);
  ::sigprocmask(SIG_UNBLOCK, &ends, nullptr);
  std::_Exit(128 + signal);
}

void TerminalPlatform::Impl::updateSize() {
  winsize size{};
  int columns = 0, rows = 0;
  if (::ioctl(shared.outputFd, TIOCGWINSZ, &size) == 0) {
    columns = size.ws_col;
    rows = size.ws_row;
  }
  // A terminal that does not tell its size is taken to be large enough.
  bool small =
      columns > 0 && rows > 0 && (columns < TextScreen::Columns || rows < TextScreen::Rows);
  if (columns != columns_ || rows != rows_ || small != tooSmall_) {
    columns_ = columns;
    rows_ = rows;
    tooSmall_ = small;
    noticeShown_ = false;
    view_.invalidate();
  }
}

void TerminalPlatform::Impl::present() {
  lastFrameMs_ = cheapNowMs();
  if (tooSmall_) {
    if (noticeShown_) return;
    frame_.clear();
    renderSizeNotice(columns_, rows_, view_, frame_);
    writeOut(frame_);
    noticeShown_ = true;
    return;
  }
  if (view_.valid && screen_.generation() == shownGeneration_) return;
  frame_.clear();
  renderFrame(screen_, depth_, view_, frame_);
  shownGeneration_ = screen_.generation();
  if (!frame_.empty()) writeOut(frame_);
}

void TerminalPlatform::Impl::presentIfDue() {
  if (cheapNowMs() - lastFrameMs_ >= FrameIntervalMs) present();
}

// Reads what the terminal has sent, without waiting; false when it has gone.
bool TerminalPlatform::Impl::readInput() {
  char buffer[4096];
  for (;;) {
    pollfd input{shared.inputFd, POLLIN, 0};
    if (::poll(&input, 1, 0) <= 0) return true;
    ssize_t n = ::read(shared.inputFd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), decoded_);
    lastByteMs_ = monotonicMs(CLOCK_MONOTONIC);
    deliver();
    if (static_cast<std::size_t>(n) < sizeof buffer) return true;
  }
}

void TerminalPlatform::Impl::deliver() {
  for (const DecodedInput& input : decoded_) {
    if (input.kind == DecodedInput::Kind::Beep) {
      bell();
    } else {
      keys_.push(input.key);
    }
  }
  decoded_.clear();
}

void TerminalPlatform::Impl::pollIfDue() {
  long now = cheapNowMs();
  if (now - lastPollMs_ < PollIntervalMs) return;
  lastPollMs_ = now;
  if (!readInput()) endProgram(SIGHUP);
  if (timeoutLeftMs() == 0) timeOutInput();
  presentIfDue();
}

// How long the decoder may still wait for more bytes before it takes what it holds as it stands;
// -1 when it holds nothing that waits.
int TerminalPlatform::Impl::timeoutLeftMs() const {
  const long limit = decoder_.waiting()   ? EscapeTimeoutMs
                     : decoder_.inPaste() ? PasteTimeoutMs
                                          : -1;
  if (limit < 0) return -1;
  const long waited = monotonicMs(CLOCK_MONOTONIC) - lastByteMs_;
  return static_cast<int>(waited >= limit ? 0 : limit - waited);
}

void TerminalPlatform::Impl::timeOutInput() {
  if (decoder_.waiting()) {
    decoder_.timeout(decoded_);
  } else {
    decoder_.endPaste(decoded_);
  }
  deliver();
}

// Also while a key waits untaken the terminal is read and drawn now and then: a calculation that
// polls without taking that key must still show its progress.
std::optional<Key> TerminalPlatform::Impl::peekKey() {
  if (!started_ || ending_) return std::nullopt;
  service();
  pollIfDue();
  if (keys_.empty()) return std::nullopt;
  return keys_.front();
}

std::optional<Key> TerminalPlatform::Impl::takeKey() {
  if (!peekKey()) return std::nullopt;
  const Key key = keys_.pop();
  // What the terminal has already sent arrived together with this key (a burst, a paste, keys
  // coalesced on a slow line) and is kept by the next discardKeys.
  if (!readInput()) endProgram(SIGHUP);
  typedBeforeTake_ = keys_.mark();
  return key;
}

bool TerminalPlatform::Impl::takeWaitingKey(Key key) {
  return peekKey() && keys_.take(key);
}

// Drops the keys typed while the program was busy after taking its last key. A terminal sends
// keys in bursts, so keys that arrived with that key are kept: they were typed before the work.
// Pasted keys are kept wherever they stand: a long paste arrives over many reads, and each of
// its line breaks starts a new editing visit.
void TerminalPlatform::Impl::discardKeys() {
  if (!started_ || ending_) return;
  service();
  if (!readInput()) endProgram(SIGHUP);
  keys_.dropTypedFrom(typedBeforeTake_);
}

// Blocks until the terminal sends something, a signal arrives or a lone Esc or an unended paste
// has waited long enough.
void TerminalPlatform::Impl::waitForInput() {
  const int timeout = timeoutLeftMs();
  pollfd fds[2] = {{shared.inputFd, POLLIN, 0}, {shared.wakeRead, POLLIN, 0}};
  int ready = ::poll(fds, 2, timeout);
  if (ready < 0) return;  // a signal: the caller services it
  if (fds[1].revents != 0) {
    char drain[64];
    while (::read(shared.wakeRead, drain, sizeof drain) > 0) {
    }
  }
  if (fds[0].revents != 0) {
    if (!readInput()) endProgram(SIGHUP);
  } else if (ready == 0 && timeout >= 0) {
    timeOutInput();
  }
}

void TerminalPlatform::Impl::waitKey() {
  // Without the terminal, or while the program is being ended, no key will come.
  if (!started_ || ending_) throw InputEnded();
  bool idle = false;
  for (;;) {
    service();
    if (!keys_.empty()) {
      presentIfDue();  // keys typed ahead: draw now and then, not for every one of them
      return;
    }
    present();
    // After the frame is out, so that the keeping of the crash rescue never delays what is seen.
    if (!idle && idleHook_) idleHook_();
    idle = true;
    waitForInput();
  }
}

TerminalPlatform::TerminalPlatform(TerminalOptions options)
    : impl_(std::make_unique<Impl>(options)) {}

TerminalPlatform::~TerminalPlatform() {
  impl_->restore();
}

bool TerminalPlatform::start(std::string& error) {
  return impl_->start(error);
}

void TerminalPlatform::setSaveHook(std::function<void()> hook) {
  impl_->saveHook_ = std::move(hook);
}

void TerminalPlatform::setIdleHook(std::function<void()> hook) {
  impl_->idleHook_ = std::move(hook);
}

void TerminalPlatform::restore() {
  impl_->restore();
}

Platform& TerminalPlatform::platform() {
  return impl_->platform_;
}

}  // namespace formulon::platform
