#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bignum/big_context.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "platform/text_screen.h"

namespace formulon {

// The value of a register that has not been set, and the stored form of a zero result: stored
// values stay between 1e-99 and ValueCeiling in magnitude, so a register set to 0 reads as empty.
inline constexpr double EmptyValue = 1e-99;
inline constexpr double ValueCeiling = 1e200 - 1e184;  // 9.999999999999998e199
// This literal, not a computed pi/180: the degree conversions of the formulas rely on it.
inline constexpr double DegToRad = 0.0174532925199433;

inline constexpr int SheetSlots = 2018;     // indexes 0..2017; 2001..2017 are spare room
inline constexpr int LastLineIndex = 2000;  // the cursor reaches indexes 0..2000
inline constexpr int LineCapacity = 2000;   // characters in one line
inline constexpr int PaletteEntries = 17;   // 16 attributes and the colour-scheme number

inline constexpr std::array<std::int16_t, PaletteEntries> DefaultPalette = {
    0, 57, 2, 59, 4, 5, 6, 63, -1, 0, -1, 59, -1, 1, 62, 55, 0};

// The single record of cursor, view, mode, colour and search variables. The fields are 16-bit,
// as the working file's settings and the screen arithmetic expect.
struct ProgramState {
  std::int16_t currentLine = 0;
  std::int16_t cursorColumn = 0;
  std::int16_t overwriteMode = 0;
  std::int16_t extMode = 0;
  std::int16_t topLine = 0;
  std::int16_t bottomLine = 0;
  std::int16_t lastLine = -1;
  std::int16_t sheetWidth = 58;
  std::int16_t viewSpan = 16;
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
  Text lastKey;
  std::string workFilePath;
  std::int16_t errorCode = 0;
};

// Assigns value to a 16-bit field when it fits. A value outside the 16-bit range is a failed
// step: the field keeps its value. Returns whether it was assigned.
inline bool assignField(std::int16_t& field, std::int64_t value) {
  if (value < INT16_MIN || value > INT16_MAX) return false;
  field = static_cast<std::int16_t>(value);
  return true;
}

// The formula sheet: index n is shown as line n+1.
struct Sheet {
  std::array<Text, SheetSlots> lineText;
  std::array<double, SheetSlots> lineValue{};
};

// x, y, z, f and the bank: 0 "@", 1-26 "A"-"Z", 27 Å, 28 Ä, 29 Ö, 30 Ü, 31 ë; 32 and 33 unnamed.
struct Registers {
  double regX = EmptyValue;
  double regY = EmptyValue;
  double regZ = EmptyValue;
  double regF = EmptyValue;
  std::array<double, 34> upperRegs{};
};

// Nesting of line references across evaluations.
struct LineReferences {
  std::int16_t nestingDepth = 0;
  std::array<std::int16_t, 101> depthLine{};  // depthLine[0] is never written
  std::int16_t referenceCount = 0;
};

// F1 and F2 are served as events at polling points while enabled.
struct Events {
  bool f1Enabled = false;
  bool f2Enabled = false;
};

// The shortcut picker's entries and the insert text of the label produced last.
struct Shortcuts {
  std::vector<std::int16_t> shortcutIndex;
  Text shortcutInsert;
};

// The one context object: every subsystem function takes it as its first argument.
struct App {
  explicit App(platform::Platform& platformIn) : platform(platformIn) {
    big.interrupted = &state.interrupted;
  }
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  platform::Platform& platform;
  ProgramState state;
  Sheet sheet;
  Registers registers;
  LineReferences references;
  Events events;
  Shortcuts shortcuts;
  bignum::BigContext big;
  std::mt19937_64 random{0};
  // The exit is under way: Ctrl+C in the line editor asks for it wherever the editor runs (the
  // sheet or the Find prompt), and the main loop then carries out the exit command, as for F10.
  bool exitRequested = false;
  // A working file that is there but could not be read whole, or is still being read: the sheet
  // does not hold what it holds, so no save replaces it and the sheet goes to a rescue file.
  std::string unreadWorkFile;

  platform::TextScreen& screen() { return platform.screen; }
  platform::Keyboard& keyboard() { return platform.keyboard; }
  platform::Sound& sound() { return platform.sound; }
};

// Thrown when text memory runs out while lines are inserted or edited; caught at the top of the
// program, which saves the backup, shows the memory-full screen and reloads (the only exception
// that crosses subsystems).
struct MemoryFullRestart {};

// The capacity of the text pool that holds every text, in bytes.
inline constexpr std::int64_t TextPoolCapacity = 16 * 1024 * 1024;
// Free bytes of the text pool.
std::int64_t freeTextMemory(const App& app);

// Inserts an empty line at currentLine; the old current line and all below move down by one.
void insertLine(App& app);
// Removes the line at currentLine; the lines below move up by one.
void deleteLine(App& app);
// In move mode, exchanges the current line with the one above it.
void swapWithPrevious(App& app);
// Sets @, A-Z, Å, Ä, Ö, Ü to EmptyValue (ë keeps its value), then sets up the screen anew.
void resetRegisters(App& app);

}  // namespace formulon
