#pragma once

#include <cstdint>

#include "platform/text.h"

namespace formulon {

struct App;

// What an evaluation could not do as written. On the sheet each is told only by its sound: the
// warning tune for NegativeArgument, the loop tune for LoopLimit, a beep for the others.
enum class EvalEventKind : std::uint8_t {
  None,
  CharacterRefused,  // a character of no class, or one the stacks cannot take where it stands
  BracketUnopened,   // a closing bracket with no bracket open
  LeftOpen,          // brackets or operators still open at the end of the text
  StackFull,         // a level or an operator beyond the 81 the stacks hold
  LabelNotFound,
  ExponentLimited,   // e^x or a power whose exponent lay beyond -231..231
  NegativePower,     // a negative number to a power that is not whole
  FactorialLimited,  // a factorial too large for a 64-bit float, given as its mantissa
  NegativeArgument,  // an argument outside a function's domain: its magnitude, or 0, was taken
  LoopLimit,         // the nested loop limit
  ReservedFunction,  // the reserved inverse function
};

// Where an event happened: the sheet line evaluated (TopLevel for the text evaluateFormula was
// given, which is not read from a line reference), the 1-based column in that text and the byte
// there (NoCharacter past its end).
struct EvalEvent {
  static constexpr int TopLevel = -1;
  static constexpr int NoCharacter = -1;
  EvalEventKind kind = EvalEventKind::None;
  int line = TopLevel;
  int column = 0;
  int character = NoCharacter;
};

// The first event since the record was last cleared, for those who report it in words (the
// calculator from the shell). Some events arise deep in a step that knows only the App (a
// function's argument, a power's exponent): the step that may run into one marks where it reads
// before it starts, and the event takes that place.
struct EvalEvents {
  EvalEvent first;
  const Text* stepText = nullptr;
  int stepColumn = 0;
};

// Sounds the event's cue and records it, at column of text, when it is the first.
[[gnu::cold]] void evalEvent(App& app, EvalEventKind kind, const Text& text, int column);
// The same at the place the step under way marked.
[[gnu::cold]] void evalEvent(App& app, EvalEventKind kind);
// The step about to run reads column of text.
inline void markEvalStep(EvalEvents& events, const Text& text, int column) {
  events.stepText = &text;
  events.stepColumn = column;
}

}  // namespace formulon
