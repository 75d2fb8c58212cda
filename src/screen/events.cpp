#include "screen/events.h"

#include "screen/colours.h"

namespace formulon::screen {

namespace {

// An event handler runs between two steps of the interrupted work, which then goes on with the
// print position, colour and cursor it had.
class DrawingKept {
 public:
  explicit DrawingKept(platform::TextScreen& screen)
      : screen_(screen),
        row_(screen.row()),
        column_(screen.column()),
        attribute_(screen.attribute()),
        cursorVisible_(screen.cursorVisible()) {}
  ~DrawingKept() {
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
};

}  // namespace

void waitForKey(App& app) {
  do {
    app.keyboard().waitKey();
  } while (serveEvents(app));
  app.screen().setVisiblePage(0);
}

bool serveEvents(App& app) {
  const std::optional<platform::Key> key = app.keyboard().peekKey();
  if (!key || !key->isExtended()) return false;
  const bool helpPage = key->scan == platform::scan::F1 && app.events.f1Enabled;
  const bool colourScheme = key->scan == platform::scan::F2 && app.events.f2Enabled;
  if (!helpPage && !colourScheme) return false;
  app.keyboard().readKey();
  DrawingKept kept(app.screen());
  if (helpPage) {
    showHelpPage(app);
  } else {
    nextColourScheme(app);
  }
  return true;
}

}  // namespace formulon::screen
