#include "platform/aside.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "child_processes.h"
#include "platform/child_process.h"
#include "scratch_dir.h"
#include "text_memory.h"

namespace formulon::platform {
namespace {

using testing::childProcesses;
using testing::ScratchDir;

// No process of this one is left, not even as a zombie, and the table of children is empty.
void expectNoChildLeft() {
  EXPECT_TRUE(childProcesses().empty());
  EXPECT_EQ(liveChildren(), 0);
}

bool neverStopped() {
  return false;
}

// Every byte value, many times over: the answer comes back byte for byte.
Text everyByte(std::size_t size) {
  Text text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>((i * 7 + i / 256) % 256);
  return text;
}

TEST(RunAside, TheAnswerComesBackWhole) {
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{3 << 20}}) {
    const Text expected = everyByte(size);
    Text answer = "old";
    EXPECT_EQ(runAside([&] { return expected; }, neverStopped, size, answer), Aside::Answered);
    EXPECT_EQ(answer, expected) << size;
    expectNoChildLeft();
  }
}

// What the child finds wrong in its own state: the program's signal handlers or masks, a
// descriptor beyond its standard streams and its pipe, a standard stream that is not /dev/null.
Text faultsOfTheChild() {
  Text faults;
  struct sigaction action {};
  ::sigaction(SIGTERM, nullptr, &action);
  if (action.sa_handler != SIG_DFL) faults += "handler ";
  sigset_t mask;
  ::sigprocmask(SIG_SETMASK, nullptr, &mask);
  if (::sigismember(&mask, SIGUSR1) == 1) faults += "mask ";
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(entry.path().filename().string());
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (fd <= STDERR_FILENO && target != "/dev/null") faults += "stream ";
    // Beyond the pipe: the one the listing itself holds open.
    if (fd > STDERR_FILENO + 1 && !target.starts_with("/proc/")) faults += "descriptor ";
  }
  return faults;
}

void noteAnEnd() {
  if (const char* file = std::getenv("FORMULON_ASIDE_TEST_EXIT")) std::ofstream(file) << "ran";
}

void ignoreTerm(int) {}

// The child is a copy of the test: it runs with the test's handlers, mask and files undone, and
// ends without the test's exit handlers (which, in the program, give the terminal back).
TEST(RunAside, TheChildHasNoneOfTheProgramsHandlersOrFiles) {
  ScratchDir folder;
  const std::string exitNote = folder.path("exit-handler-ran");
  ::setenv("FORMULON_ASIDE_TEST_EXIT", exitNote.c_str(), 1);
  static const bool registered = std::atexit(noteAnEnd) == 0;
  ASSERT_TRUE(registered);
  struct sigaction action {};
  action.sa_handler = ignoreTerm;
  struct sigaction before {};
  ::sigaction(SIGTERM, &action, &before);
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  ::sigprocmask(SIG_BLOCK, &usr1, nullptr);
  std::ofstream open(folder.path("open-in-the-parent"));

  Text answer;
  EXPECT_EQ(runAside(faultsOfTheChild, neverStopped, 100, answer), Aside::Answered);
  EXPECT_EQ(answer, "");
  EXPECT_FALSE(std::filesystem::exists(exitNote));

  ::sigprocmask(SIG_UNBLOCK, &usr1, nullptr);
  ::sigaction(SIGTERM, &before, nullptr);
  ::unsetenv("FORMULON_ASIDE_TEST_EXIT");
  expectNoChildLeft();
}

// A child that would run for ever: stopped ends it at once, and it is killed and reaped.
TEST(RunAside, StoppedKillsAndReapsTheChild) {
  ScratchDir folder;
  const std::string pidFile = folder.path("pid");
  const auto endless = [&pidFile] {
    std::ofstream(pidFile) << ::getpid();
    for (;;) ::pause();
    return Text();
  };
  int polls = 0;
  const auto stopped = [&] {
    return std::filesystem::exists(pidFile) && std::filesystem::file_size(pidFile) > 0 &&
           ++polls == 3;
  };
  const auto start = std::chrono::steady_clock::now();
  Text answer = "kept";
  EXPECT_EQ(runAside(endless, stopped, 100, answer), Aside::Stopped);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(answer, "kept");
  pid_t pid = 0;
  std::ifstream(pidFile) >> pid;
  ASSERT_GT(pid, 0);
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  expectNoChildLeft();
}

// The state letter of a process: "R" running, "S" sleeping, "T" stopped.
char stateOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t end = line.rfind(')');
  return end == std::string::npos || end + 2 >= line.size() ? '?' : line[end + 2];
}

// The state the process comes to within a second: the stop signal takes a moment to arrive.
char settledStateOf(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  char state = stateOf(pid);
  while (state != 'T' && std::chrono::steady_clock::now() < deadline) state = stateOf(pid);
  return state;
}

// While stopped is asked (and F1's help page may wait in it for a key) the child does not run.
TEST(RunAside, TheChildIsHeldWhileStoppedIsAsked) {
  const auto busy = [] {
    volatile unsigned long counted = 0;
    for (;;) counted = counted + 1;
    return Text();
  };
  std::string states;
  const auto stopped = [&] {
    for (pid_t pid : childProcesses()) states += settledStateOf(pid);
    return states.size() == 5;
  };
  Text answer;
  EXPECT_EQ(runAside(busy, stopped, 100, answer), Aside::Stopped);
  EXPECT_EQ(states, "TTTTT");
  expectNoChildLeft();
}

// No whole answer, nothing known: the child ends early, fails, or says too much.
TEST(RunAside, AChildWithoutAWholeAnswerHasNotRun) {
  const std::function<Text()> failures[] = {
      [] {
        ::raise(SIGKILL);
        return Text("never");
      },
      [] {
        ::_exit(0);
        return Text("never");
      },
      []() -> Text { throw std::runtime_error("failed"); },
      [] { return Text(101, 'x'); },
  };
  for (const auto& failure : failures) {
    Text answer = "kept";
    EXPECT_EQ(runAside(failure, neverStopped, 100, answer), Aside::NotRun);
    EXPECT_EQ(answer, "kept");
    expectNoChildLeft();
  }
}

// The child's texts do not take the program's free text memory; the answer does.
TEST(RunAside, TheChildHasAPoolOfItsOwnAndTheAnswerCountsHere) {
  testing::ScopedTextMemory memory(TextPool::used() + (std::int64_t{8} << 20));
  Text filler;
  testing::leaveFreeTextMemory(filler, std::int64_t{1} << 20);
  const auto large = [] {
    const Text scratch(std::size_t{6} << 20, 'w');
    return Text(std::size_t{200000}, scratch[0]);
  };
  const std::int64_t freeBefore = TextPool::free();
  Text answer;
  EXPECT_EQ(runAside(large, neverStopped, 200000, answer), Aside::Answered);
  EXPECT_EQ(answer.size(), 200000U);
  EXPECT_LE(TextPool::free(), freeBefore - 200000);
  expectNoChildLeft();
}

// The exit paths that do not unwind end a forked child too.
TEST(ChildProcessFork, EndChildrenEndsIt) {
  std::optional<ChildProcess> child = ChildProcess::fork([](int) {
    for (;;) ::pause();
    return 0;
  });
  ASSERT_TRUE(child.has_value());
  EXPECT_EQ(liveChildren(), 1);
  endChildren();
  expectNoChildLeft();
  child->stop();
  expectNoChildLeft();
}

}  // namespace
}  // namespace formulon::platform
