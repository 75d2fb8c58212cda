#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bignum/big_context.h"
#include "bignum/gmp_memory.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "platform/text_screen.h"
#include "state/eval_events.h"
#include "state/field16.h"
#include "state/history.h"
#include "state/program_state.h"
#include "state/sheet.h"
#include "state/sheet_beyond.h"
#include "state/text_pool.h"

namespace formulon {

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

// What the evaluator (and the register reset below it) needs from the screen around it. The
// evaluator calls these; core wires them, with the big-number hooks (wireHooks; the calculator
// from the shell replaces some of them).
struct EvalHooks {
  // A polling point for F1 and F2 (every line reference of a long chain or loop).
  std::function<void()> serveEvents;
  // Long loops keep the screen current: the register panel and the sheet drawn anew, with the
  // print position and cursor kept.
  std::function<void()> showProgress;
  // The memory check of long calculations; returns the free text memory in bytes.
  std::function<double()> checkMemory;
  // The screen set up anew after the registers were reset.
  std::function<void()> rebuildScreen;
};

// The one context object: every subsystem function takes it as its first argument.
struct App {
  explicit App(platform::Platform& platformIn) : platform(platformIn) {
    big.interrupted = &state.interrupted;
    bignum::countGmpMemoryInTextPool();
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
  LinesBeyond beyond;
  bignum::BigContext big;
  EvalHooks evalHooks;
  EvalEvents evalEvents;
  std::mt19937_64 random{0};
  // The evaluator's working room, of a type only the evaluator knows: kept from one evaluation to
  // the next, so that evaluating allocates nothing once it has grown.
  std::shared_ptr<void> evaluatorRoom;
  // The exit is under way: Ctrl+C in the line editor asks for it wherever the editor runs (the
  // sheet or the Find prompt), and the main loop then carries out the exit command, as for F10.
  bool exitRequested = false;
  // A note from inside a command that the user should see once a run (the factor finder going on
  // by trial division alone): brief for the status line, full for standard error. Core wires how
  // it is shown; notesGiven keeps the brief texts given so far.
  std::function<void(std::string_view brief, std::string_view full)> showNote;
  std::vector<std::string> notesGiven;
  // A working file that is there but could not be read whole, or is still being read: the sheet
  // does not hold what it holds, so no save replaces it and the sheet goes to a rescue file.
  std::string unreadWorkFile;
  // That file can be read but not written: it is told as read-only.
  bool readOnlyWorkFile = false;
  // The changes to the sheet that can be undone; not saved.
  History history;
  // A message the status line shows in place of its fields until the next key (what was copied,
  // how far a recalculation has got). Outside the text pool, as the history is.
  std::string statusNote;
  // The times F1 has shown the help page: long work that polls tells F1 by it from the other
  // interruptions (the loop limit).
  std::uint64_t helpPagesShown = 0;
  // --recalculate: the main loop evaluates the sheet before its first key.
  bool recalculateAtStart = false;

  platform::TextScreen& screen() { return platform.screen; }
  platform::Keyboard& keyboard() { return platform.keyboard; }
  platform::Sound& sound() { return platform.sound; }
};

// Inserts an empty line at currentLine; the old current line and all below move down by one.
// Below EditMemoryReserve free bytes it unwinds to the memory-full recovery instead. On a full
// sheet the last line moves beyond it (LinesBeyond) instead of being lost.
void insertLine(App& app);
// The current line is the last the cursor reaches, and the sheet is full: a line opened below it
// lies beyond the sheet.
bool atFullSheetEnd(const ProgramState& state);
// At a full sheet's end, a line break at cut (Alt+Z, a pasted line break): the current line keeps
// the text before cut, and the rest goes beyond the sheet, nearest to it, with the typing point at
// its start, so that the lines keep the order they would have on a sheet with room.
void breakLineAtSheetEnd(App& app, std::size_t cut);
// At a full sheet's end, the copy of the current line (Alt+C) goes beyond the sheet, nearest to
// it, with the typing point at the cursor's column.
void copyLineAtSheetEnd(App& app);
// Removes the line at currentLine; the lines below move up by one.
void deleteLine(App& app);
// In move mode, exchanges the current line with the one above it.
void swapWithPrevious(App& app);
// Sets @, A-Z, Å, Ä, Ö, Ü to EmptyValue (ë keeps its value), then sets up the screen anew.
void resetRegisters(App& app);

}  // namespace formulon
