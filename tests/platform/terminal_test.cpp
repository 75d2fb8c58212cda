#include "platform/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/crash_rescue.h"
#include "platform/text_screen.h"

namespace formulon::platform {
namespace {

void appendTo(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::app) << text;
}

std::string contentOf(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Long work as a calculation does it: the screen changes while the keyboard is polled without
// taking the key. Halfway through, the text shown changes from "first" to "later"; at the end
// it becomes "DONE!" (no two of them share a letter in the same place, so each is drawn whole).
void work(Platform& platform) {
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    auto elapsed = std::chrono::steady_clock::now() - start;
    if (elapsed > std::chrono::milliseconds(600)) break;
    const char* text = elapsed < std::chrono::milliseconds(300) ? "first" : "later";
    platform.screen.putText(0, 3, 1, text, 0x07);
    platform.keyboard.peekKey();
  }
  platform.screen.putText(0, 3, 1, "DONE!", 0x07);
}

// The program under test, run in the child on the pseudo-terminal: it draws, then notes every
// key it reads until "q"; "w" starts long work, "d" long work and then the discard of keys typed
// ahead, as an editing visit starts. The save hook notes that it began and, a while later, that
// it ended; a crash writes "the sheet" into rescue/sheet.
[[noreturn]] void runChild(const std::string& dir, const std::string& notes) {
  {
    TerminalPlatform terminal(TerminalOptions{});
    std::string error;
    if (!terminal.start(error)) std::_Exit(2);
    terminal.setSaveHook([&notes] {
      appendTo(notes, "saving ");
      ::usleep(200000);
      appendTo(notes, "saved ");
    });
    keepCrashRescue({dir + "/rescue", dir + "/rescue/sheet", "the sheet", "rescued\r\n", ""});
    Platform& platform = terminal.platform();
    platform.screen.putText(0, 1, 1, "ready", 0x1E);
    platform.screen.putChar(0, 2, 1, 0x07, 0x07);  // a bell byte in the text is drawn as a glyph
    for (;;) {
      platform.keyboard.waitKey();
      std::optional<Key> key = platform.keyboard.readKey();
      if (!key) continue;
      if (*key == Key::plain('q')) break;
      if (*key == Key::plain('w') || *key == Key::plain('d')) {
        work(platform);
        if (*key == Key::plain('d')) platform.keyboard.discardKeys();
        continue;
      }
      appendTo(notes, key->isExtended() ? "0;" + std::to_string(key->scan) + " "
                                        : std::to_string(key->byte) + " ");
    }
  }
  std::_Exit(0);
}

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/formulon-terminal-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    notes_ = dir_ + "/notes";
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    ASSERT_EQ(::tcgetattr(slave_, &before_), 0);
    child_ = ::fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      ::close(master_);
      rlimit noCore{};
      ::setrlimit(RLIMIT_CORE, &noCore);  // the crash signals would leave core files
      ::setsid();
      ::ioctl(slave_, TIOCSCTTY, 0);
      for (int fd = 0; fd <= 2; ++fd) ::dup2(slave_, fd);
      ::close(slave_);
      runChild(dir_, notes_);
    }
  }

  void TearDown() override {
    if (child_ > 0 && !reaped_) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    ::close(master_);
    ::close(slave_);
    std::filesystem::remove_all(dir_);
  }

  // Reads what the child draws until it contains text, for at most five seconds.
  bool readUntil(std::string_view text) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (output_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      drain(50);
    }
    return true;
  }

  void drain(int timeoutMs) {
    pollfd fd{master_, POLLIN, 0};
    if (::poll(&fd, 1, timeoutMs) <= 0) return;
    char buffer[4096];
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) output_.append(buffer, static_cast<std::size_t>(n));
  }

  void send(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Waits for the child to end, reading its output meanwhile so that it never blocks on writing.
  int waitForChild() {
    int status = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (::waitpid(child_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        ADD_FAILURE() << "the child did not end";
        return -1;
      }
      drain(20);
    }
    reaped_ = true;
    drain(0);
    return status;
  }

  termios now() const {
    termios settings{};
    ::tcgetattr(slave_, &settings);
    return settings;
  }

  void expectRestored() {
    termios after = now();
    EXPECT_EQ(after.c_iflag, before_.c_iflag);
    EXPECT_EQ(after.c_oflag, before_.c_oflag);
    EXPECT_EQ(after.c_lflag, before_.c_lflag);
    EXPECT_EQ(after.c_cflag, before_.c_cflag);
    EXPECT_EQ(after.c_cc[VMIN], before_.c_cc[VMIN]);
    EXPECT_EQ(after.c_cc[VTIME], before_.c_cc[VTIME]);
    EXPECT_EQ(after.c_cc[VINTR], before_.c_cc[VINTR]);
    std::string leave = "\x1b[?1049l";
    ASSERT_GE(output_.size(), leave.size());
    EXPECT_NE(output_.rfind(leave), std::string::npos);
    EXPECT_EQ(output_.find("\x1b[?1049h", output_.rfind(leave)), std::string::npos)
        << "the alternate screen was entered again after leaving it";
  }

  void expectRawWhileRunning() {
    ASSERT_TRUE(readUntil("ready")) << testing::PrintToString(output_);
    termios running = now();
    EXPECT_EQ(running.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(running.c_iflag & (IXON | ICRNL), 0u);
    EXPECT_NE(output_.find("\x1b[?1049h"), std::string::npos);
    EXPECT_NE(output_.find("\x1b[?2004h"), std::string::npos);
    EXPECT_NE(output_.find("•"), std::string::npos);
    EXPECT_EQ(output_.find('\a'), std::string::npos);
  }

  std::string dir_, notes_, output_;
  int master_ = -1, slave_ = -1;
  pid_t child_ = -1;
  bool reaped_ = false;
  termios before_{};
};

TEST_F(TerminalTest, KeysArriveRawAndANormalEndRestoresTheTerminal) {
  expectRawWhileRunning();
  send("\x03\x1a\x13\x16");  // Ctrl+C, Ctrl+Z, Ctrl+S, Ctrl+V are keys, not signals
  send("\x1bOP\x1b[13;5u\x7f\xc2\xa3");
  send("\x1b");
  ::usleep(150000);  // a lone Esc is told by its timeout
  send("q");
  int status = waitForChild();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(contentOf(notes_), "3 26 19 22 0;59 10 8 156 27 ");
  expectRestored();
}

TEST_F(TerminalTest, LongWorkKeepsTheScreenCurrentWhileATypedKeyWaits) {
  expectRawWhileRunning();
  send("wa");  // the "a" waits, untaken, while the work goes on
  EXPECT_TRUE(readUntil("later")) << testing::PrintToString(output_);
  EXPECT_TRUE(readUntil("DONE!"));
  send("q");
  waitForChild();
  EXPECT_EQ(contentOf(notes_), "97 ");
  expectRestored();
}

TEST_F(TerminalTest, KeysSentWithTheTakenKeyOutliveTheDiscardOfKeysTypedDuringTheWork) {
  expectRawWhileRunning();
  send("dx");  // "x" arrives in the same burst as "d", before the work begins
  ASSERT_TRUE(readUntil("later")) << testing::PrintToString(output_);
  send("y");  // typed while the work runs: typed ahead, dropped
  ASSERT_TRUE(readUntil("DONE!"));
  send("q");
  waitForChild();
  EXPECT_EQ(contentOf(notes_), "120 ");
  expectRestored();
}

// A paste is never typed ahead: sent during the work, it outlives the discard, and the key typed
// after it does not.
TEST_F(TerminalTest, APasteSentDuringTheWorkOutlivesTheDiscard) {
  expectRawWhileRunning();
  send("d");
  ASSERT_TRUE(readUntil("later")) << testing::PrintToString(output_);
  send("\x1b[200~y\r\x1b[201~z");
  ASSERT_TRUE(readUntil("DONE!"));
  send("q");
  waitForChild();
  EXPECT_EQ(contentOf(notes_), "121 0;44 ");
  expectRestored();
}

TEST_F(TerminalTest, AWindowTooSmallShowsANoticeUntilItGrows) {
  expectRawWhileRunning();
  winsize small{};
  small.ws_row = 20;
  small.ws_col = 60;
  ::ioctl(master_, TIOCSWINSZ, &small);
  EXPECT_TRUE(readUntil("60 x 20.")) << testing::PrintToString(output_);
  output_.clear();
  winsize large{};
  large.ws_row = 30;
  large.ws_col = 100;
  ::ioctl(master_, TIOCSWINSZ, &large);
  EXPECT_TRUE(readUntil("ready")) << testing::PrintToString(output_);
  send("q");
  waitForChild();
  expectRestored();
}

TEST_F(TerminalTest, StoppingGivesTheTerminalBackAndContinuingTakesItAgain) {
  expectRawWhileRunning();
  output_.clear();
  ::kill(child_, SIGTSTP);
  // The child may really stop, or not: a stop signal to an orphaned process group is dropped.
  int status = 0;
  for (int i = 0; i < 50 && ::waitpid(child_, &status, WUNTRACED | WNOHANG) == 0; ++i) drain(10);
  if (WIFSTOPPED(status)) {
    EXPECT_EQ(now().c_lflag, before_.c_lflag);
    ::kill(child_, SIGCONT);
  }
  ASSERT_TRUE(readUntil("\x1b[?1049l"));
  ASSERT_TRUE(readUntil("ready")) << testing::PrintToString(output_);
  EXPECT_GT(output_.rfind("\x1b[?1049h"), output_.find("\x1b[?1049l"));
  EXPECT_EQ(now().c_lflag & (ICANON | ECHO), 0u);
  send("q");
  status = waitForChild();
  EXPECT_TRUE(WIFEXITED(status));
  expectRestored();
}

// A paste start whose end never comes: after a second without input the keys are keys again.
TEST_F(TerminalTest, PasteStartWithoutItsEndTimesOut) {
  expectRawWhileRunning();
  send("\x1b[200~ab");
  ::usleep(1300000);
  send("\r\x1bOP");
  send("q");
  EXPECT_TRUE(WIFEXITED(waitForChild()));
  EXPECT_EQ(contentOf(notes_), "97 98 13 0;59 ");
  expectRestored();
}

// The second end signal comes while the save of the first runs (a shell forwards its own SIGHUP
// when its window closes): the save goes on to its end, then the program ends by the signal.
TEST_F(TerminalTest, ALaterEndSignalDoesNotCutTheSaveShort) {
  expectRawWhileRunning();
  ::kill(child_, SIGHUP);
  for (int i = 0; i < 100 && contentOf(notes_).empty(); ++i) drain(10);
  ::kill(child_, SIGHUP);
  ::kill(child_, SIGTERM);
  int status = waitForChild();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGHUP);
  EXPECT_EQ(contentOf(notes_), "saving saved ");
  expectRestored();
}

enum class Outcome { Saves, Rescues };

class TerminalSignalTest : public TerminalTest,
                           public ::testing::WithParamInterface<std::pair<int, Outcome>> {};

// Every signal that would end the program gives the terminal back and ends it as that signal;
// the end signals let the program save first, the crash signals write the rescue kept ready.
TEST_P(TerminalSignalTest, RestoresTheTerminalAndSavesOrRescues) {
  auto [signal, outcome] = GetParam();
  expectRawWhileRunning();
  ::kill(child_, signal);
  int status = waitForChild();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), signal);
  if (outcome == Outcome::Saves) {
    EXPECT_EQ(contentOf(notes_), "saving saved ");
  } else {
    EXPECT_EQ(contentOf(notes_), "");
    EXPECT_EQ(contentOf(dir_ + "/rescue/sheet"), "the sheet");
    EXPECT_NE(output_.find("rescued", output_.rfind("\x1b[?1049l")), std::string::npos);
    EXPECT_EQ(std::filesystem::status(dir_ + "/rescue/sheet").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
  expectRestored();
}

INSTANTIATE_TEST_SUITE_P(
    Signals, TerminalSignalTest,
    ::testing::Values(std::pair{SIGTERM, Outcome::Saves}, std::pair{SIGHUP, Outcome::Saves},
                      std::pair{SIGINT, Outcome::Saves}, std::pair{SIGQUIT, Outcome::Saves},
                      std::pair{SIGUSR1, Outcome::Saves}, std::pair{SIGUSR2, Outcome::Saves},
                      std::pair{SIGALRM, Outcome::Saves}, std::pair{SIGXCPU, Outcome::Saves},
                      std::pair{SIGVTALRM, Outcome::Saves}, std::pair{SIGPROF, Outcome::Saves},
                      std::pair{SIGIO, Outcome::Saves}, std::pair{SIGPWR, Outcome::Saves},
                      std::pair{SIGRTMIN + 1, Outcome::Saves}, std::pair{SIGSEGV, Outcome::Rescues},
                      std::pair{SIGBUS, Outcome::Rescues}, std::pair{SIGFPE, Outcome::Rescues},
                      std::pair{SIGILL, Outcome::Rescues}, std::pair{SIGABRT, Outcome::Rescues}),
    [](const auto& param) {
      const char* name = sigabbrev_np(param.param.first);
      return name != nullptr ? std::string(name) : "RT" + std::to_string(param.param.first);
    });

}  // namespace
}  // namespace formulon::platform
