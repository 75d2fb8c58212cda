#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "bignum/value_bounds.h"
#include "platform/text.h"

namespace formulon {

// This literal, not a computed pi/180: the degree conversions of the formulas rely on it.
inline constexpr double DegToRad = 0.0174532925199433;

inline constexpr int LastLineIndex = 2000;  // the cursor reaches indexes 0..2000
inline constexpr int LineCapacity = 2000;   // characters in one line
inline constexpr int PaletteEntries = 17;   // 16 attributes and the colour-scheme number

inline constexpr std::array<std::int16_t, PaletteEntries> DefaultPalette = {
    0, 57, 2, 59, 4, 5, 6, 63, -1, 0, -1, 59, -1, 1, 62, 55, 0};

// The three layouts of the work page. Full: the sheet, the register panel and the status line at
// the bottom. RegisterList: the extended view (F9), six rows of the register list under a
// narrower sheet. Narrow: at the narrowest width, no register panel, and the status line right
// under the sheet. Alt+N narrows the full layout in steps until it becomes narrow.
enum class Layout { Full, RegisterList, Narrow };

inline constexpr std::int16_t FullSheetWidth = 58;
inline constexpr std::int16_t RegisterListSheetWidth = 51;
inline constexpr std::int16_t NarrowSheetWidth = 22;
inline constexpr std::int16_t NarrowingStep = 4;
inline constexpr std::int16_t RegisterListRows = 6;  // extraRows in the extended view
// viewSpan: the number of lines of the normal view minus one; compact below the narrowest width.
inline constexpr std::int16_t NormalViewSpan = 16;
inline constexpr std::int16_t CompactViewSpan = 12;

// The single record of cursor, view, mode, colour and search variables. The fields are 16-bit,
// as the working file's settings and the screen arithmetic expect (see field16.h).
struct ProgramState {
  std::int16_t currentLine = 0;
  std::int16_t cursorColumn = 0;
  std::int16_t overwriteMode = 0;
  std::int16_t extMode = 0;
  std::int16_t topLine = 0;
  std::int16_t bottomLine = 0;
  std::int16_t lastLine = -1;
  std::int16_t sheetWidth = FullSheetWidth;
  std::int16_t viewSpan = NormalViewSpan;
  std::int16_t extraRows = 0;
  std::int16_t moveMode = 0;
  std::int16_t redrawMark = 0;
  std::int16_t editRow = 0;
  std::int16_t resultColumn = 0;
  std::int16_t editWidth = 0;
  std::int16_t scrollOffset = 1;
  std::int16_t interrupted = 0;
  std::array<std::int16_t, PaletteEntries> palette = DefaultPalette;
  std::int16_t backColor = 0;
  std::int16_t bandColor1 = 11;
  std::int16_t bandColor2 = 7;
  std::int16_t textColor = 0;
  std::int16_t alignColumn = 0;  // the Tab alignment column, kept between editing visits
  Text findText;
  Text findPrevious;
  std::string workFilePath;
  std::int16_t errorCode = 0;
};

// The layout a state shows: the narrowest width wins over the extended view.
inline Layout layoutOf(const ProgramState& state) {
  if (state.sheetWidth <= NarrowSheetWidth) return Layout::Narrow;
  return state.extraRows == 0 ? Layout::Full : Layout::RegisterList;
}

}  // namespace formulon
