#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <vector>

#include "platform/text.h"

// The token form of a formula text: what the scan does at each position, read from the text once
// per evaluation and rerun on every pass of a loop. A token holds everything its action would
// otherwise read from the text again (a number's value, the blanks a register skips, a long
// name, the "=" of "=="); what depends on the registers, the stacks or the sheet is left to the
// action. Internal to the evaluator.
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

// A push or an additive operator: a step that changes only the stacks and always lets the scan go
// on to the next position. The token that follows such steps in the text runs them first, so
// that the scan meets them without a pass of its own.
struct LeadingStep {
  Action action = Action::Push;
  std::uint8_t code = 0;
  std::int32_t column = 0;  // where it stands in the text
};

inline constexpr int MaxLeadingSteps = 4;

struct Token {
  double value = 0;         // a number's value (before its factorial)
  std::int32_t column = 0;  // where the action's first character stands in the text
  std::int32_t last = 0;    // where the scan stands once the action has read its characters
  std::uint32_t epoch = 0;  // the reading of the text this token belongs to (TokenTable)
  Lookahead ahead;          // what follows last
  Action action = Action::Skip;
  std::uint8_t current = 0;  // the character left as the one read most recently
  std::uint8_t code = 0;     // the operator pushed, the register named or the number's base
  bool fraction = false;     // the number has a point (its factorial is the floating-point one)
  std::uint8_t leadingSteps = 0;
  std::array<LeadingStep, MaxLeadingSteps> leading{};  // run before the token's own action
};

// Reads the token that the scan meets at position (1-based) of text, with the name extension
// mode given, into token; the pushes, additive operators and skipped characters that lead up to
// it from position are folded into it. Fields its action does not use are left as they were.
void readToken(const Text& text, int position, int extMode, Token& token);

// What follows position (1-based) in text.
Lookahead lookaheadAfter(const Text& text, int position);

// The tokens of the text an evaluation reads, read when the scan first reaches a position. The
// text must not change while the table is in use, except through restart (the show command
// rewrites the text it reads).
class TokenTable {
 public:
  // Starts a new reading of text; the tokens of any earlier reading are no longer used.
  void restart(const Text& text, int extMode);

  const Token& at(int position) {
    assert(position >= 1 && static_cast<std::size_t>(position) < tokens_.size());
    Token& token = tokens_[static_cast<std::size_t>(position)];
    if (token.epoch != epoch_) [[unlikely]] {  // read once, run on every pass of a loop
      readToken(*text_, position, extMode_, token);
      token.epoch = epoch_;
    }
    return token;
  }

 private:
  std::vector<Token> tokens_;  // index 0 is never used: positions start at 1
  const Text* text_ = nullptr;
  std::uint32_t epoch_ = 0;
  int extMode_ = 0;
};

}  // namespace formulon::eval
