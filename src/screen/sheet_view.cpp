#include "screen/sheet_view.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/glyphs.h"
#include "screen/draw.h"
#include "screen/number_field.h"

namespace formulon::screen {

namespace {

constexpr int LastListedRegister = 30;
// The register list's one-character names by index of upperRegs (0 is not listed): @, A-Z and
// the small forms å ä ö ü.
constexpr std::array<std::uint8_t, LastListedRegister + 1> RegisterNames = [] {
  std::array<std::uint8_t, LastListedRegister + 1> names{'@'};
  for (int letter = 'A'; letter <= 'Z'; ++letter)
    names[static_cast<std::size_t>(letter - 'A' + 1)] = static_cast<std::uint8_t>(letter);
  names[27] = glyph::SmallRingA;
  names[28] = glyph::SmallUmlautA;
  names[29] = glyph::SmallUmlautO;
  names[30] = glyph::SmallUmlautU;
  return names;
}();
constexpr int ListCellWidth = 17;
constexpr int ListRows = 6;

bool isCommentLine(std::string_view text) {
  return text.empty() || text.front() == '\'';
}

void drawSheetRow(App& app, int index, int row) {
  platform::TextScreen& screen = app.screen();
  const ProgramState& state = app.state;
  if (state.moveMode == 1 && index == state.currentLine) {
    screen.setColour(14, 5);
  } else {
    screen.setColour(state.textColor, bandBackground(state, index));
  }
  screen.showCursor(false);
  const std::string_view text = app.sheet.lineOrEmpty(index);
  // Only the editor scrolls a line; here it is cut to editWidth and filled with blanks.
  const std::size_t width = static_cast<std::size_t>(std::clamp<int>(state.editWidth, 0, 80));
  Text shown(width + 2, ' ');
  text.substr(0, width).copy(shown.data() + 1, width);
  printAt(app, row, 2, shown);
  if (!screen.locate(row, state.resultColumn)) return;
  if (isCommentLine(text)) {
    screen.print("                  ");
  } else {
    screen.print(" = ");
    writeNumberField(app, app.sheet.valueOrZero(index));
  }
}

void drawSheetRows(App& app) {
  const ProgramState& state = app.state;
  // Rows past the bottom of the screen are not drawn (a damaged viewSpan can ask for them).
  const int last = std::min<int>(state.bottomLine, state.topLine + platform::TextScreen::Rows - 2);
  for (int index = state.topLine; index <= last; ++index) {
    drawSheetRow(app, index, index - state.topLine + 2);
  }
}

// Fills three cells of the list row at the print position; counter is the index of the last
// register looked at. The scan for the next set register stops at register 30 even when that
// one is empty, which then gives a blank cell.
void drawRegisterListRow(App& app, int& counter) {
  const auto& registers = app.registers.upperRegs;
  for (int cell = 0; cell < 3; ++cell) {
    ++counter;
    while (counter < LastListedRegister &&
           registers[static_cast<std::size_t>(counter)] == EmptyValue) {
      ++counter;
    }
    if (counter > LastListedRegister ||
        registers[static_cast<std::size_t>(counter)] == EmptyValue) {
      app.screen().print(Text(ListCellWidth, ' '));
      continue;
    }
    app.screen().printChar(' ');
    app.screen().printChar(RegisterNames[static_cast<std::size_t>(counter)]);
    writeNumberField(app, registers[static_cast<std::size_t>(counter)]);
  }
}

// The registers that hold a value, three to a row, on the six rows under the sheet; rows left
// once the registers are used up keep what they show.
void drawRegisterList(App& app) {
  const ProgramState& state = app.state;
  int counter = 0;
  for (int row = 0; row < ListRows && counter <= LastListedRegister; ++row) {
    app.screen().setColour(15, 4);
    if (!app.screen().locate(state.viewSpan + 3 + row, 2)) return;
    drawRegisterListRow(app, counter);
  }
}

}  // namespace

void drawSheet(App& app) {
  ProgramState& state = app.state;
  state.bottomLine = saturatedField(state.topLine + state.viewSpan);
  // Skipped while the cursor only moved within the window: the rows on screen are still right.
  if (state.redrawMark < state.currentLine || state.moveMode != 0) {
    drawSheetRows(app);
    if (layoutOf(state) == Layout::RegisterList) drawRegisterList(app);
  }
  state.editRow = saturatedField(state.currentLine - state.topLine + 2);
  state.redrawMark = saturatedField(-state.sheetWidth);
}

}  // namespace formulon::screen
