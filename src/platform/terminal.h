#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace formulon::platform {

// The local time of day, as the terminal's clock gives it (the calculator from the shell uses it
// too, so that "rd" differs from run to run there as well).
class LocalClock : public Clock {
 public:
  double secondsSinceMidnight() override;
};

struct TerminalOptions {
  bool quiet = false;  // no bell
};

// The real terminal: raw mode, the alternate screen, the extended keyboard modes, and the shown
// page of the screen model drawn as a diff against what the terminal already shows. The terminal
// is restored on every exit path.
class TerminalPlatform {
 public:
  explicit TerminalPlatform(TerminalOptions options);
  ~TerminalPlatform();  // restores the terminal
  TerminalPlatform(const TerminalPlatform&) = delete;
  TerminalPlatform& operator=(const TerminalPlatform&) = delete;

  // Takes over the terminal; false with a message when standard input or output is no terminal.
  bool start(std::string& error);
  // Called once, on the main flow, when a signal asks the program to end (SIGHUP, SIGTERM,
  // SIGINT, SIGQUIT and every other one whose default would end it) or the terminal goes away;
  // the program saves there, and no later signal cuts that short. A wait for a key inside it
  // throws InputEnded, as no key will come. The terminal is restored afterwards and the process
  // ends by that signal. The crash signals instead write the CrashRescue kept last
  // (keepCrashRescue), give the terminal back and end the program at once.
  void setSaveHook(std::function<void()> hook);
  // Called on the main flow whenever the program is about to wait for a key and none is waiting:
  // the moment to make the crash rescue current.
  void setIdleHook(std::function<void()> hook);
  // Gives the terminal back (also done by the destructor); idempotent.
  void restore();
  Platform& platform();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace formulon::platform
