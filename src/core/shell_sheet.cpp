#include "core/shell_sheet.h"

#include <algorithm>
#include <sstream>

#include "core/big_commands.h"
#include "core/factor_finder.h"
#include "core/main_loop.h"
#include "core/startup.h"
#include "eval/evaluator.h"
#include "platform/headless.h"
#include "platform/printable.h"

namespace formulon {

namespace {

// Longer limits are this; a duration beyond it would overflow the clock's range.
constexpr double LongestTimeLimit = 1e9;

}  // namespace

std::optional<platform::Key> ShellKeyboard::peekKey() {
  if (!escapeWaiting_) return std::nullopt;
  return platform::Key::plain(platform::keycode::Escape);
}

std::optional<platform::Key> ShellKeyboard::readKey() {
  const std::optional<platform::Key> key = peekKey();
  setEscapeWaiting(false);
  return key;
}

bool ShellKeyboard::takeWaitingKey(platform::Key key) {
  if (peekKey() != key) return false;
  setEscapeWaiting(false);
  return true;
}

TimeLimit::TimeLimit(double seconds)
    : seconds_(seconds),
      span_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(std::min(seconds, LongestTimeLimit)))) {}

void TimeLimit::start() {
  deadline_ = std::chrono::steady_clock::now() + span_;
  passed_ = false;
}

bool TimeLimit::passed() {
  if (!passed_ && std::chrono::steady_clock::now() >= deadline_) passed_ = true;
  return passed_;
}

std::string TimeLimit::description() const {
  std::ostringstream text;
  text << "the time limit of " << seconds_ << " s";
  return text.str();
}

std::string TimeLimit::note() const {
  return "stopped by " + description() + ", as F1 stops a calculation";
}

ShellSheet::ShellSheet(const ShellSettings& settings, std::optional<platform::ByteFile> file,
                       ShellWriter& writer)
    : limit_(settings.seconds) {
  setUpSheet(app_, std::move(file));
  if (settings.extMode) app_.state.extMode = 1;
  // A note tells how a line was worked out (the factor finder without its helper), not that it
  // failed: it goes to standard error and leaves the status as it is.
  app_.showNote = [&writer](std::string_view, std::string_view full) {
    writer.note(platform::printableText(full));
  };
  app_.evalHooks.serveEvents = [this] { pollTimeLimit(); };
  app_.big.hooks.pollF1 = [this] { pollTimeLimit(); };
  // Nothing is shown: no progress redraws, and no memory-full screen to wait at.
  app_.evalHooks.showProgress = nullptr;
  const auto freeMemory = [] { return static_cast<double>(freeTextMemory()); };
  app_.evalHooks.checkMemory = freeMemory;
  app_.big.hooks.checkMemory = freeMemory;
}

void ShellSheet::moveTo(int line) {
  ProgramState& state = app_.state;
  state.currentLine = static_cast<std::int16_t>(line);
  placeAtBottom(state);
  keepInBounds(state);
}

void ShellSheet::startAfresh() {
  app_.sheet.clearTexts();
  for (int line = 0; line < Sheet::Slots; ++line) app_.sheet.value(line) = 0;
  app_.beyond.clearLines();
  app_.state.lastLine = 0;
  app_.state.topLine = 0;
  moveTo(0);
}

ShellSheet::Entered ShellSheet::enter() {
  start();
  const int line = app_.state.currentLine;
  const eval::Completion completion =
      eval::evaluateFormula(app_, app_.sheet.line(line), app_.sheet.value(line),
                            app_.registers.regX, app_.registers.regY);
  if (completion == eval::Completion::LabelJump) return {line + 1, true};
  return {app_.state.currentLine + 1, false};
}

void ShellSheet::command(char op) {
  start();
  bigNumberCommand(app_, op);
}

// The finder reads its command from the line above the cursor.
Text ShellSheet::factorStep(const Text& command) {
  app_.sheet.line(0) = command;
  moveTo(1);
  return factorCommand(app_);
}

void ShellSheet::start() {
  app_.state.interrupted = 0;
  app_.evalEvents = EvalEvents{};
  keyboard_.discardKeys();
  sound_.clear();
  limit_.start();
}

// Some calculations clear the flag as they start, so it is set again at every poll once the
// limit has passed.
void ShellSheet::pollTimeLimit() {
  if (!limit_.passed()) return;
  app_.state.interrupted = 1;
  keyboard_.pressEscape();
}

}  // namespace formulon
