#include "screen/events.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <span>

#include "screen/colours.h"

namespace formulon::screen {

namespace {

// An event handler runs between two steps of the interrupted work, which then goes on with the
// print position, colour and cursor it had. A handler left by an exception (the keys ran out)
// leaves the screen as it showed it: the work does not go on.
class DrawingKept {
 public:
  explicit DrawingKept(platform::TextScreen& screen)
      : screen_(screen),
        row_(screen.row()),
        column_(screen.column()),
        attribute_(screen.attribute()),
        cursorVisible_(screen.cursorVisible()) {}
  ~DrawingKept() {
    if (std::uncaught_exceptions() > exceptions_) return;
    screen_.locate(row_, column_);
    screen_.setColour(attribute_ & 15, attribute_ >> 4);
    screen_.showCursor(cursorVisible_);
  }
  DrawingKept(const DrawingKept&) = delete;
  DrawingKept& operator=(const DrawingKept&) = delete;

 private:
  platform::TextScreen& screen_;
  int row_;
  int column_;
  std::uint8_t attribute_;
  bool cursorVisible_;
  int exceptions_ = std::uncaught_exceptions();
};

namespace scan = platform::scan;

constexpr std::array<std::uint8_t, 1> HelpKeyAtAWait = {scan::F1};
constexpr std::array<std::uint8_t, 4> HelpKeysInACalculation = {scan::F1, scan::ShiftF1,
                                                                scan::CtrlF1, scan::AltF1};

bool takeAnyOf(platform::Keyboard& keyboard, std::span<const std::uint8_t> scans) {
  return std::any_of(scans.begin(), scans.end(), [&keyboard](std::uint8_t code) {
    return keyboard.takeWaitingKey(platform::Key::extended(code));
  });
}

// An event key is served wherever it stands among the waiting keys: F1 behind a key typed during
// a long calculation must still stop it.
bool serve(App& app, std::span<const std::uint8_t> helpKeys) {
  platform::Keyboard& keyboard = app.keyboard();
  if (!keyboard.keyWaiting()) return false;  // one look, however many keys are looked for
  const bool helpPage = app.events.f1Enabled && takeAnyOf(keyboard, helpKeys);
  const bool colourScheme = !helpPage && app.events.f2Enabled &&
                            keyboard.takeWaitingKey(platform::Key::extended(scan::F2));
  if (!helpPage && !colourScheme) return false;
  DrawingKept kept(app.screen());
  if (helpPage) {
    showHelpPage(app);
  } else {
    nextColourScheme(app);
  }
  return true;
}

}  // namespace

bool serveEvents(App& app) {
  return serve(app, HelpKeyAtAWait);
}

bool serveCalculationEvents(App& app) {
  return serve(app, HelpKeysInACalculation);
}

void waitForKey(App& app) {
  do {
    app.keyboard().waitKey();
  } while (serveEvents(app));
  app.screen().setVisiblePage(0);
}

}  // namespace formulon::screen
