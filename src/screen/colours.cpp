#include "screen/colours.h"

#include <array>

#include "screen/draw.h"
#include "screen/events.h"
#include "screen/layout.h"
#include "screen/number_field.h"
#include "screen/sheet_view.h"

namespace formulon::screen {

namespace {

constexpr int Kept = -1;  // the scheme leaves this value as it is
constexpr int SchemeCount = 6;

struct ColourScheme {
  int bandColor1;
  int bandColor2;
  int textColor;
  int backColor;
  int paletteEntry1;
};

// Indexed by the scheme number palette[16]. backColor also selects the number template through
// palette[13] (1: T14 with the exponent form for small values, 4: T10), textColor 15 and 13
// select T11 and T13.
constexpr std::array<ColourScheme, SchemeCount> ColourSchemes = {{
    {11, 7, 0, 1, 57},
    {6, 7, 0, 1, Kept},
    {3, 7, 0, 4, Kept},
    {3, 6, 15, Kept, Kept},
    {3, 7, 13, Kept, Kept},
    {0, 0, 14, 1, 1},
}};

constexpr std::size_t PathShown = 50;

}  // namespace

void nextColourScheme(App& app) {
  ProgramState& state = app.state;
  // A damaged working file may hold any scheme number; it still lands on one of the six.
  const int scheme = ((state.palette[16] + 1) % SchemeCount + SchemeCount) % SchemeCount;
  state.palette[16] = static_cast<std::int16_t>(scheme);
  const ColourScheme& colours = ColourSchemes[static_cast<std::size_t>(scheme)];
  state.bandColor1 = static_cast<std::int16_t>(colours.bandColor1);
  state.bandColor2 = static_cast<std::int16_t>(colours.bandColor2);
  state.textColor = static_cast<std::int16_t>(colours.textColor);
  if (colours.backColor != Kept) state.backColor = static_cast<std::int16_t>(colours.backColor);
  if (colours.paletteEntry1 != Kept) {
    app.screen().setPaletteRegister(1, colours.paletteEntry1);
    state.palette[1] = static_cast<std::int16_t>(colours.paletteEntry1);
  }
  state.palette[13] = state.backColor;
  rebuildScreen(app);
  drawRegisterPanel(app);
  drawStatusLine(app);
  drawSheet(app);
}

void showHelpPage(App& app) {
  platform::TextScreen& screen = app.screen();
  ProgramState& state = app.state;
  screen.setActivePage(1);
  app.events.f1Enabled = false;
  ++app.helpPagesShown;
  state.interrupted = 1;
  state.cursorColumn = 1;
  state.scrollOffset = 1;
  const std::string_view path = state.workFilePath;
  Text line = " " + toText(path.substr(path.size() > PathShown ? path.size() - PathShown : 0)) +
              " Ver3.5 Free memory:" + printedNumber(freeTextMemory());
  // Blanks to the last column; a long path and a large pool can need more room than the row has.
  line.resize(platform::TextScreen::Columns, ' ');
  screen.setColour(14, 5);
  printAt(app, 25, 1, line);
  screen.showCursor(false);
  screen.setActivePage(0);
  screen.setVisiblePage(1);
  waitForKey(app);
}

void applyPalette(App& app) {
  platform::TextScreen& screen = app.screen();
  const ProgramState& state = app.state;
  for (int attribute = 0; attribute < 16; ++attribute) {
    const int colour = state.palette[static_cast<std::size_t>(attribute)];
    if (colour < 0) continue;
    // Values beyond the 64 colours (a damaged working file) are refused by the display.
    screen.setPaletteRegister(attribute, colour);
    if (attribute == 0) screen.setBorder(colour);
  }
}

}  // namespace formulon::screen
