#pragma once

#include <cstdint>

#include "platform/text.h"

// The token form of a formula text: what the scan does at each position, read when the text is
// compiled. A token holds everything its action reads from the text (a number's value, the blanks
// a register skips, a long name, the "=" of "=="); what depends on the registers, the stacks or
// the sheet is left to the action. Internal to the evaluator.
namespace formulon::eval {

// What the scan does at a position: one action per character class, the register, the "r" and
// the number classes split by what follows them in the text.
enum class Action : std::uint8_t {
  Skip,             // blanks and "*" (a run of them is one token); a "<" in column 1
  LabelReference,   // " or $
  LineNumber,       // #
  Factorial,        // ! after an operand
  RegisterRead,     // a register read, or stored into after ">"
  Assignment,       // a register letter followed by "=" and a character that is not "="
  Number,           // a literal, with or without a base prefix
  NumberFactorial,  // a literal ended by "!": its factorial is taken when it is read
  Additive,         // + -
  Pi,               // p
  Random,           // rd
  Reset,            // r, or r* (code "*")
  Reserved,         // ƒ
  Push,             // a prefix operator, pushed as code
  ClosingBracket,   // ) ] }
  Show,             // ?
  End,              // : '
  Mean,             // backslash
  RunningTotal,     // Σ
  Error,            // any other character: a beep
};

// What follows a position of the text, past any blanks: the look-ahead of an operand that is
// complete (is a power next?), and where skipping the blanks leaves the scan.
struct Lookahead {
  std::int32_t blanksEnd = 0;  // the last blank after the position, or the position itself
  std::int16_t character = 0;  // the character after blanksEnd, or -1 at the end of the text
};

struct Token {
  double value = 0;       // a number's value (before its factorial)
  std::int32_t last = 0;  // where the scan stands once the action has read its characters
  Lookahead ahead;        // what follows last
  Action action = Action::Skip;
  std::uint8_t current = 0;  // the character left as the one read most recently
  std::uint8_t code = 0;     // the operator pushed, the register named or the number's base
  bool fraction = false;     // the number has a point (its factorial is the floating-point one)
};

// The token that the scan meets at position (1-based) of text, with the name extension mode given.
Token readToken(const Text& text, int position, int extMode);

// What follows position (1-based) in text.
Lookahead lookaheadAfter(const Text& text, int position);

}  // namespace formulon::eval
