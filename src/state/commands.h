#pragma once

#include <array>
#include <cstdint>

#include "platform/glyphs.h"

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

// What a big-number command line computes.
enum class BigOperation : std::uint8_t {
  Arithmetic,  // + - * / with the line above as the first operand; q and k of the operand alone
  Trigonometry,
  Arc,  // the letter after the "a" picks the function: as, ac, at
  Logarithm,
  Exponential,
  PiTimes,
  Factors,
  Factorial,
  Help,       // the list of operators
  FetchLine,  // writes no answer: the command line shows the line its formula numbers
};

// A big-number command by the first character of its line, and the operator the line editor
// hands back for it.
struct BigOperator {
  char first;
  char op;
  BigOperation operation;
};

// The help operator stands for every first character that names no other command.
inline constexpr char HelpOperator = '?';

// In the order the list of operators shows them. "t" is the tangent "T" and "!" the factorial
// "%"; the other operators stand for themselves.
inline constexpr auto BigOperators = std::to_array<BigOperator>({
    {'+', '+', BigOperation::Arithmetic},
    {'-', '-', BigOperation::Arithmetic},
    {'*', '*', BigOperation::Arithmetic},
    {'/', '/', BigOperation::Arithmetic},
    {'q', 'q', BigOperation::Arithmetic},
    {'k', 'k', BigOperation::Arithmetic},
    {'s', 's', BigOperation::Trigonometry},
    {'c', 'c', BigOperation::Trigonometry},
    {'t', 'T', BigOperation::Trigonometry},
    {'a', 'a', BigOperation::Arc},
    {'n', 'n', BigOperation::Logarithm},
    {'e', 'e', BigOperation::Exponential},
    {'p', 'p', BigOperation::PiTimes},
    {'f', 'f', BigOperation::Factors},
    {'!', '%', BigOperation::Factorial},
    {static_cast<char>(glyph::Pound), static_cast<char>(glyph::Pound), BigOperation::FetchLine},
    {HelpOperator, HelpOperator, BigOperation::Help},
});
static_assert(BigOperators.back().operation == BigOperation::Help,
              "the help command ends the table");

// The command of a line by its first character; the help command for any character that names
// no other.
const BigOperator& bigOperatorOfFirst(char first);
// The command of an operator the line editor handed back; the help command for any other code.
const BigOperator& bigOperatorOfCode(char op);
// The operator the line editor hands back for a command line with this first character.
inline char bigOperatorFor(char first) {
  return bigOperatorOfFirst(first).op;
}

}  // namespace formulon
