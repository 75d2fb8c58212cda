#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"

namespace formulon::platform {

// Another program run as a guest in a child process: it gets a clean environment, a private
// temporary folder (mode 0700, under $TMPDIR or /tmp) as its working directory, standard input
// and standard error on /dev/null, standard output into a pipe that only this side reads, and
// no other open file of the program's. It
// runs as `program FOLDER ARGUMENTS...`. The kernel sends it SIGTERM when the program ends; that
// signal, SIGHUP and SIGINT start blocked in it, so that a guest which must tidy up can install
// its handlers first.
//
// The child leads a process group of its own. Dropping the object kills that group with SIGKILL
// (which ends it also when it is stopped, and ends what the child started with it), reaps the
// child and removes the folder with whatever is in it. The exit paths that do not unwind (an end
// signal, a crash) do the same for every child through endChildren().
class ChildProcess {
 public:
  // Nothing when the folder, the pipe or the process cannot be made.
  static std::optional<ChildProcess> spawn(const std::string& program,
                                           const std::vector<std::string>& arguments);
  // A copy of this program in a child process, made by fork without an exec, that runs work and
  // ends with _exit(work(output)): none of the program's exit handlers run in it. Every signal
  // takes its default action there and none is blocked; its standard streams are /dev/null and
  // output, the write end of the pipe that read() takes from, is its one other descriptor, so it
  // cannot reach the terminal or a file of the program's. The kernel kills it (SIGKILL) when the
  // program ends. It has no folder. Nothing when the pipe or the process cannot be made (a limit
  // on processes or memory).
  static std::optional<ChildProcess> fork(const std::function<int(int output)>& work);
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  enum class Output {
    Open,     // more may come
    Closed,   // the child has closed its output (or the pipe failed)
    TooLong,  // the limit was reached: what came is cut at it
  };
  // Appends what the child has written so far to out, never blocking and never letting out grow
  // beyond limit bytes.
  Output read(std::string& out, std::size_t limit);
  Output read(Text& out, std::size_t limit);
  // Waits until the child writes, closes its output or ends, the time is up or a signal arrives.
  void waitFor(std::chrono::milliseconds time) const;
  // Whether the child has ended; reaps it then. Never blocks.
  bool ended();
  // Stops the child where it is (SIGSTOP) and lets it go on (SIGCONT).
  void hold();
  void letGo();
  // Kills the child's group, reaps the child and removes its folder; idempotent.
  void stop();
  const std::string& folder() const { return folder_; }

 private:
  ChildProcess() = default;
  void release();
  bool stillOurs() const;
  bool keepOutput(const int ends[2]);
  template <class String>
  Output readInto(String& out, std::size_t limit);

  pid_t pid_ = -1;
  int output_ = -1;
  int pidDescriptor_ = -1;  // readable once the child has ended; -1 where the kernel has none
  int slot_ = -1;           // in the table that endChildren() reads
  std::string folder_;
};

// Kills the group of every child still alive, reaps the children and removes their folders: for
// the exit paths that do not unwind. Async-signal-safe, so that a crash handler may call it.
void endChildren();

// Removes the folder at path and the plain files in it (a guest's folder holds no others).
// Async-signal-safe, for guests that tidy up in a signal handler.
void removeGuestFolder(const char* path);

// How many children have been spawned and not yet reaped.
int liveChildren();

}  // namespace formulon::platform
