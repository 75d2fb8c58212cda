#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/shell_output.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "platform/text_screen.h"
#include "state/app.h"

namespace formulon {

// Nothing is typed from the shell. Once the time limit has passed, Escape is waiting: the factor
// finder, which F1 does not stop, stops at it. Until then no key may wait, so that a long loop
// looks at the time limit only as often as a loop on the sheet looks at the terminal for F1, not
// at every line reference.
class ShellKeyboard : public platform::Keyboard {
 public:
  ShellKeyboard() { setKeyMayWait(false); }
  std::optional<platform::Key> peekKey() override;
  std::optional<platform::Key> readKey() override;
  bool takeWaitingKey(platform::Key key) override;
  void discardKeys() override { setEscapeWaiting(false); }
  void waitKey() override { throw platform::InputEnded(); }
  void pressEscape() { setEscapeWaiting(true); }

 private:
  void setEscapeWaiting(bool waiting) {
    escapeWaiting_ = waiting;
    setKeyMayWait(waiting);
  }

  bool escapeWaiting_ = false;
};

// The seconds one line from the shell may run.
class TimeLimit {
 public:
  explicit TimeLimit(double seconds);
  void start();
  // Looks at the clock: true once the limit has passed since start.
  bool passed();
  // The limit passed during the line, as the last look at the clock found.
  bool hasPassed() const { return passed_; }
  // "the time limit of 0.5 s".
  std::string description() const;
  // "stopped by the time limit of 0.5 s, as F1 stops a calculation".
  std::string note() const;

 private:
  double seconds_;
  std::chrono::steady_clock::duration span_;
  std::chrono::steady_clock::time_point deadline_{};
  bool passed_ = false;
};

// How the calculator from the shell sets up its sheet.
struct ShellSettings {
  double seconds = 10;   // the time limit of a line
  bool extMode = false;  // the long function names, as Alt+E switches them on
};

// A sheet run from the shell: the program on a platform whose screen nobody sees and whose
// keyboard nobody types on. The polling points of long calculations, where F1 would be served,
// watch the time limit instead.
class ShellSheet {
 public:
  // Notes of the sheet that tell how a line was worked out go to writer.
  ShellSheet(const ShellSettings& settings, std::optional<platform::ByteFile> file,
             ShellWriter& writer);
  ShellSheet(const ShellSheet&) = delete;
  ShellSheet& operator=(const ShellSheet&) = delete;

  App& app() { return app_; }

  // The cursor to line, as the main loop keeps it: the sheet grows to reach it.
  void moveTo(int line);
  // Empties every line and puts the cursor on the first; the registers keep their values.
  void startAfresh();

  // Enter on the current line. Returns the line Enter moves on to and whether the formula asked
  // for a jump to a label, which is not followed.
  struct Entered {
    int next = 0;
    bool labelJump = false;
  };
  Entered enter();
  // Ctrl+Enter on the current line, whose operator is op.
  void command(char op);
  // One step of the factor finder on the command text ("f" and a number, or the answer of the
  // step before); returns its answer. The time limit runs from the last start().
  Text factorStep(const Text& command);

  // A line starts as after a key: nothing interrupted, no key waiting, no cue heard yet, the
  // time limit from now. Enter and Ctrl+Enter start their line themselves.
  void start();

  // What the last enter or command did: its sound cues, whether the time limit stopped it, and
  // the first event of its evaluation.
  const std::vector<std::string>& cues() const { return sound_.log(); }
  const TimeLimit& limit() const { return limit_; }
  const EvalEvent& event() const { return app_.evalEvents.first; }

 private:
  void pollTimeLimit();

  platform::TextScreen screen_;
  ShellKeyboard keyboard_;
  platform::HeadlessSound sound_;  // the cues as the --sounds file writes them
  platform::LocalClock clock_;
  platform::Platform platform_{screen_, keyboard_, sound_, clock_};
  App app_{platform_};
  TimeLimit limit_;
};

}  // namespace formulon
