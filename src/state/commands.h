#pragma once

#include <cstdint>

namespace formulon {

// The commands of the main loop. The line editor ends a visit with the code of a key (a key
// code, an extended key's scan code, or the operator that Ctrl+Enter picks up) and the command
// that code stands for. The lookup is by the code alone, so every key whose code equals one of
// the table's acts as that command: Shift+F4 (scan code 87) scrolls up as Ctrl+A does, Alt+X
// (scan code 45, "-") starts the big-number command "-".
enum class Command : std::uint8_t {
  None,    // a code the table does not name (the alignment mark among them): nothing happens
  Escape,  // the main loop does nothing; the Find prompt is left
  Evaluate,
  // Ctrl+Enter on an empty or all-blank line: the main loop evaluates it as Enter; the Find
  // prompt does nothing.
  BlankCommandLine,
  FindNext,
  InsertLine,
  ToEndOfPreviousLine,
  JoinWithLineAbove,
  DeleteLine,
  ToggleMoveMode,
  ToggleExtendedView,
  NarrowSheet,
  FindPrompt,
  LineUp,
  LineDown,
  ScrollUp,
  ScrollDown,
  PageUp,
  PageDown,
  HalfwayUp,
  HalfwayDown,
  FirstLine,
  LastLine,
  SplitLine,
  DuplicateLine,
  Undo,
  Redo,
  CopyValue,  // the line's value to the clipboard
  CopyText,   // the line's text to the clipboard
  Recalculate,
  Exit,
  BigNumber,  // the code is the operator
};

// How the line editor ended: the command and the code that stands for it.
struct EditorExit {
  Command command = Command::None;
  std::uint8_t code = 0;
  bool pasted = false;  // a line break of a paste ended the visit
  friend constexpr bool operator==(EditorExit, EditorExit) = default;
};

// The command a code stands for.
Command commandOfCode(std::uint8_t code);
// The editor's exit with this code.
inline EditorExit exitWithCode(std::uint8_t code) {
  return EditorExit{commandOfCode(code), code};
}

// The operator of a big-number command line by its first character: "t" is the tangent "T",
// "!" the factorial "%", the other operators stand for themselves, and any other character asks
// for the help lines ("?").
char bigOperatorFor(char first);

}  // namespace formulon
