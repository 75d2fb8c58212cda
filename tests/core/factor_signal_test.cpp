// The program on a pseudo-terminal, ended by a signal while the factor finder counts and a process
// factorises: the working file keeps the answer Escape would have given, and the factorising
// process goes with its folder.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "scratch_dir.h"
#include "settings_text.h"

namespace formulon {
namespace {

// Two primes of 50 digits: no method here splits their product in reasonable time.
const std::string HardNumber =
    "387298334620741688517926539978239961083292170534621239369775245031807611212018510243471032"
    "089090909";
// Its square root cut to an integer, the start of the progress line.
const std::string HardRoot = "19679896712654304185392272042815234577730980899446";

constexpr auto Patience = std::chrono::seconds(20);

class FactorSignalTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(temporary());
    // The command is on line 1 already, with the cursor on it.
    scratch_.write("WORK.FML", testing::DefaultSettings + "\r\nf" + HardNumber + "\r\n");
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    program_ = ::fork();
    ASSERT_GE(program_, 0);
    if (program_ == 0) {
      ::close(master_);
      ::setsid();
      ::ioctl(slave_, TIOCSCTTY, 0);
      for (int fd = 0; fd <= 2; ++fd) ::dup2(slave_, fd);
      ::close(slave_);
      if (::chdir(scratch_.root().c_str()) != 0) std::_Exit(2);
      ::setenv("TMPDIR", temporary().c_str(), 1);
      ::setenv("TERM", "xterm", 1);
      ::execl(FORMULON_BINARY, FORMULON_BINARY, "WORK.FML", static_cast<char*>(nullptr));
      std::_Exit(2);
    }
    ::close(slave_);
  }

  void TearDown() override {
    if (program_ > 0 && !reaped_) {
      ::kill(program_, SIGKILL);
      ::waitpid(program_, nullptr, 0);
    }
    ::close(master_);
  }

  std::string temporary() const { return scratch_.path("tmp"); }

  void send(const std::string& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Reads what the program draws until the condition holds.
  template <class Condition>
  bool readUntil(Condition condition) {
    const auto end = std::chrono::steady_clock::now() + Patience;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      pollfd fd{master_, POLLIN, 0};
      if (::poll(&fd, 1, 20) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) output_.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }
  bool shown(const std::string& text) {
    return readUntil([&] { return output_.find(text) != std::string::npos; });
  }

  int endBySignal(int signal) {
    ::kill(program_, signal);
    int status = 0;
    readUntil([&] { return ::waitpid(program_, &status, WNOHANG) == program_; });
    reaped_ = true;
    return status;
  }

  testing::ScratchDir scratch_;
  int master_ = -1;
  int slave_ = -1;
  pid_t program_ = -1;
  bool reaped_ = false;
  std::string output_;
};

TEST_P(FactorSignalTest, SavesTheEscapeAnswer) {
  const int signal = GetParam();
  ASSERT_TRUE(shown("F10=Exit"));
  send("\n");  // Ctrl+J, the Ctrl+Enter of every terminal
  ASSERT_TRUE(shown(HardRoot + ">")) << ::testing::PrintToString(output_);
  // The factorising process has started when its folder is there.
  ASSERT_TRUE(readUntil([&] { return !std::filesystem::is_empty(temporary()); }));
  const int status = endBySignal(signal);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), signal);

  const std::string saved = scratch_.read("WORK.FML");
  const std::regex lines("ZQA=[^\r]*\r\nf" + HardNumber + "\r\n" + HardNumber +
                         "\\* [0-9]+ 'Last value tested\r\n");
  EXPECT_TRUE(std::regex_match(saved, lines)) << saved;
  EXPECT_TRUE(readUntil([&] { return std::filesystem::is_empty(temporary()); }));
}

INSTANTIATE_TEST_SUITE_P(EndSignals, FactorSignalTest, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& param) { return std::string(sigabbrev_np(param.param)); });

}  // namespace
}  // namespace formulon
