#include "screen/shortcuts.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "platform/cp437.h"
#include "screen/colours.h"
#include "screen/draw.h"
#include "screen/events.h"
#include "screen/layout.h"
#include "screen/sheet_view.h"

namespace formulon::screen {

namespace {

constexpr std::string_view NoShortcuts = "<:No shortcuts found>";
constexpr int MaxListRows = 17;
constexpr int NarrowMaxListRows = 14;
constexpr int NarrowResultColumn = 25;
constexpr int LabelWidth = 17;
constexpr int InteriorWidth = 18;  // a blank and the label
constexpr int LabelPadding = 15;
constexpr int PlainInsertLength = 18;

// Colours of the picker: frame and entries, the highlighted entry, the formula preview.
constexpr int Yellow = 14, Green = 2, Magenta = 5, Black = 0, Cyan = 3;

// The marker ends the insert text: the first "'" unless a ":" comes before it, else the first
// ":"; 1-based, and 1 when the line has neither.
std::size_t markerPosition(std::string_view text) {
  const std::size_t apostrophe = text.find('\'');
  const std::size_t colon = text.find(':');
  if (apostrophe != std::string_view::npos &&
      (colon == std::string_view::npos || colon > apostrophe)) {
    return apostrophe + 1;
  }
  if (colon != std::string_view::npos) return colon + 1;
  return 1;
}

Text withoutTrailingBlanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return Text(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
}

// Text cut or filled with blanks to exactly width characters.
Text fitted(std::string_view text, int width) {
  Text out(text.substr(0, std::min(text.size(), static_cast<std::size_t>(width))));
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

// The window of the list: entries first .. first + listRows - 1, sel the highlighted row in it.
struct Window {
  int last = -1;
  int listRows = 2;
  int boxLeft = 0;
  int first = 0;
  int sel = 0;

  // first is never set below 0.
  void setFirst(int value) { first = std::max(0, value); }
  int highlighted() const { return first + sel; }
};

void moveUp(Window& w) {
  w.sel -= 1;
  if (w.sel < 0) {
    w.sel = 0;
    if (w.first > 0) w.setFirst(w.first - 1);
  }
}

void moveDown(Window& w) {
  if (w.sel > w.listRows - 2) {
    w.setFirst(w.first + 1);
  } else {
    w.sel += 1;
  }
  if (w.last - w.sel < w.first) {
    w.setFirst(w.first - 1);
    w.sel += 1;
  }
}

void pageDown(Window& w) {
  if (w.last - w.listRows + 1 > w.first) {
    w.setFirst(w.first + w.listRows - 1);
  } else {
    w.setFirst(w.last - w.listRows + 1);
    w.sel = w.last - w.first;
  }
}

void pageUp(Window& w) {
  const int wanted = w.first - (w.listRows - 1);
  if (wanted < 0) {
    w.setFirst(0);
    w.sel = 0;
  } else {
    w.setFirst(wanted);
  }
}

void home(Window& w) {
  w.setFirst(0);
  w.sel = 0;
}

void end(Window& w) {
  w.setFirst(w.last - w.listRows + 1);
  w.sel = w.last - w.first;
}

// The extended keys that move the highlight, by scan code (after the upper-case conversion,
// which also makes Alt+F1, scan code 104 "h", act as Up, 72 "H").
struct MoveKey {
  std::uint8_t scan;
  void (*move)(Window&);
};
constexpr std::array<MoveKey, 6> MoveKeys = {{
    {platform::scan::Up, moveUp},
    {platform::scan::Down, moveDown},
    {platform::scan::PgDn, pageDown},
    {platform::scan::PgUp, pageUp},
    {platform::scan::Home, home},
    {platform::scan::End, end},
}};

// The entry's row in the list: a blank and the label cut or filled to 17 characters.
Text entryRow(App& app, int k) {
  return ' ' + fitted(shortcutLabel(app, k), LabelWidth);
}

void drawEntries(App& app, const Window& w) {
  for (int r = 0; r < w.listRows; ++r) {
    const int k = w.first + r;
    printAt(app, r + 2, w.boxLeft, k <= w.last ? entryRow(app, k) : Text(InteriorWidth, ' '));
  }
}

// Drawn last before every key: it leaves shortcutInsert holding the highlighted entry's text.
void drawHighlight(App& app, const Window& w) {
  platform::TextScreen& screen = app.screen();
  screen.setColour(Yellow, Magenta);
  printAt(app, w.sel + 2, w.boxLeft, entryRow(app, w.highlighted()));
  screen.setColour(Yellow, Green);
}

void restoreCursor(App& app, int row, int column) {
  app.screen().locate(row, column);
  app.screen().showCursor(true);
}

// Waits for a key, serving the events, and takes it.
platform::Key nextKey(App& app) {
  for (;;) {
    waitForKey(app);
    if (std::optional<platform::Key> key = app.keyboard().readKey()) return *key;
  }
}

// Shows the highlighted entry's insert text until a key is pressed; the key is dropped.
void preview(App& app, const Window& w, int cursorRow, int cursorColumn) {
  platform::TextScreen& screen = app.screen();
  screen.setColour(Black, Cyan);
  printAt(app, w.sel + 2, w.boxLeft, fitted(app.shortcuts.shortcutInsert, InteriorWidth));
  restoreCursor(app, cursorRow, cursorColumn);
  nextKey(app);
  screen.setColour(Yellow, Green);
}

// Brings the next entry after the highlighted one (cyclically, ending with it) whose label
// begins with the letter to the highlight.
void searchLetter(App& app, Window& w, std::uint8_t letter) {
  const int count = w.last + 1;
  for (int step = 1; step <= count; ++step) {
    const int m = (w.highlighted() + step) % count;
    const Text label = shortcutLabel(app, m);
    if (platform::upperCase(static_cast<std::uint8_t>(label[0])) != letter) continue;
    int first = m - w.sel;
    if (first < 0) first = 0;
    if (first > w.last - w.listRows + 1) first = w.last - w.listRows + 1;
    w.setFirst(first);
    w.sel = m - w.first;
    return;
  }
}

enum class Outcome { Continue, Chosen, Cancelled };

Outcome handleKey(App& app, Window& w, platform::Key key, int cursorRow, int cursorColumn) {
  if (key.isExtended()) {
    const std::uint8_t scan = platform::upperCase(key.scan);
    for (const MoveKey& move : MoveKeys) {
      if (move.scan == scan) {
        move.move(w);
        return Outcome::Continue;
      }
    }
    if (scan == platform::scan::Right || scan == platform::scan::Left) {
      preview(app, w, cursorRow, cursorColumn);
    }
    return Outcome::Continue;
  }
  const std::uint8_t byte = platform::upperCase(key.byte);
  if (byte == platform::keycode::Enter) return Outcome::Chosen;
  if (byte == platform::keycode::Escape) return Outcome::Cancelled;
  searchLetter(app, w, byte);
  return Outcome::Continue;
}

int listRowsFor(int entries, int boxLeft) {
  int rows = std::min(entries, MaxListRows);
  if (rows > NarrowMaxListRows && boxLeft < NarrowResultColumn) rows = NarrowMaxListRows;
  if (rows < 3) rows = 2;
  return rows;
}

}  // namespace

int collectShortcuts(App& app) {
  std::vector<std::int16_t>& index = app.shortcuts.shortcutIndex;
  index.clear();
  for (int i = 1; i <= app.state.lastLine && Sheet::holds(i); ++i) {
    const Text& text = app.sheet.line(i);
    if (!text.empty() && text[0] == '<') index.push_back(static_cast<std::int16_t>(i));
  }
  return static_cast<int>(index.size()) - 1;
}

Text shortcutLabel(App& app, int k) {
  const int line = app.shortcuts.shortcutIndex.at(static_cast<std::size_t>(k));
  const std::string_view text = app.sheet.line(line);
  const std::size_t p = markerPosition(text);
  if (p > 1) {
    app.shortcuts.shortcutInsert = withoutTrailingBlanks(text.substr(1, p - 2));
  } else {
    app.shortcuts.shortcutInsert = withoutTrailingBlanks(text.substr(1, PlainInsertLength));
  }
  Text label(text.substr(std::min(p, text.size())));
  label.append(LabelPadding, ' ');
  return label;
}

void drawBox(App& app, int top, int bottom, int left, int right) {
  const std::size_t run = right - left - 1 > 0 ? static_cast<std::size_t>(right - left - 1) : 0;
  const auto edge = [&](int row, char leftCorner, char rightCorner) {
    Text line(1, leftCorner);
    line.append(run, '\xC4');  // ─
    line.push_back(rightCorner);
    printAt(app, row, left, line);
  };
  edge(top - 1, '\xDA', '\xBF');  // ┌ ┐
  Text side(1, '\xB3');           // │
  side.append(run, ' ');
  side.push_back('\xB3');
  for (int row = top; row <= bottom; ++row) printAt(app, row, left, side);
  edge(bottom + 1, '\xC0', '\xD9');  // └ ┘
}

void pickShortcut(App& app, Text& result) {
  platform::TextScreen& screen = app.screen();
  const int cursorRow = screen.row();
  const int cursorColumn = screen.column();
  Window w;
  w.last = collectShortcuts(app);
  result = NoShortcuts;
  if (w.last == -1) {
    app.sound().beep();
    return;
  }
  w.boxLeft = app.state.resultColumn;
  w.listRows = listRowsFor(w.last + 1, w.boxLeft);
  screen.setColour(Yellow, Green);
  drawBox(app, 2, w.listRows + 1, w.boxLeft - 1, w.boxLeft + InteriorWidth);
  Outcome outcome = Outcome::Continue;
  while (outcome == Outcome::Continue) {
    drawEntries(app, w);
    drawHighlight(app, w);
    app.state.interrupted = 0;
    app.events.f1Enabled = true;
    restoreCursor(app, cursorRow, cursorColumn);
    outcome = handleKey(app, w, nextKey(app), cursorRow, cursorColumn);
    if (w.last - w.first < w.sel) w.sel = w.last - w.first;
  }
  result = outcome == Outcome::Chosen ? app.shortcuts.shortcutInsert : Text();
  rebuildScreen(app);
  drawSheet(app);
  drawRegisterPanel(app);
}

}  // namespace formulon::screen
