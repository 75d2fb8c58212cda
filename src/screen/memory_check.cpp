/*
 * Stops the caller behind a full-page warning when free text memory is low or the caller asks for
 * it; only Escape ends the wait, even if memory has been freed meanwhile.
 */
#include "screen/memory_check.h"

#include "screen/colours.h"
#include "screen/draw.h"
#include "screen/events.h"

namespace formulon::screen {

namespace {

constexpr double ShowAlways = 123;
constexpr int PrintZone = 14;

void drawMemoryFullScreen(App& app) {
  platform::TextScreen& screen = app.screen();
  screen.setActivePage(0);
  screen.setVisiblePage(0);
  screen.setColour(14, 4);
  screen.clearPage();
  printAt(app, 20, 1, " MEMORY FULL");
  printAt(app, 22, 1, " Press ESC and F10 to exit");
  printAt(app, 23, 1, " and to save your formulas");
  // Moves on to the start of the next 14-column zone: from column 27, 26 / 14 * 14 + 14 + 1 gives
  // 29.
  padTo(app, (screen.column() - 1) / PrintZone * PrintZone + PrintZone + 1);
}

}  // namespace

void checkMemory(App& app, double& free) {
  if (free != ShowAlways) {
    free = static_cast<double>(freeTextMemory());
    if (free > bignum::CalculationMemoryReserve) return;
  }
  drawMemoryFullScreen(app);
  // F1 and F2 are served while the screen waits, whoever called it.
  const Events before = app.events;
  for (;;) {
    // Measured again before each wait, so the caller gets the figure from just before Escape, not
    // the one tested on entry.
    free = static_cast<double>(freeTextMemory());
    app.events.f1Enabled = true;
    app.events.f2Enabled = true;
    waitForKey(app);
    const std::optional<platform::Key> key = app.keyboard().readKey();
    if (key && *key == platform::Key::plain(platform::keycode::Escape)) break;
  }
  // Puts back the whole structure, so any other change made to it during the wait is dropped too.
  app.events = before;
}

}  // namespace formulon::screen
