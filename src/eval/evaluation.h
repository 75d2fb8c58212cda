#pragma once

#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "platform/glyphs.h"
#include "platform/text.h"
#include "state/app.h"

// What an evaluation is made of. Internal to the evaluator.
//
// An evaluation runs in two parts. What the text alone decides (the operator stack, the tops of
// both stacks, which step runs next) is followed once, when the text is compiled: the steps run
// on a Machine (machine.h) that holds that structure and emits the operations that depend on
// values into a Program (program.h). Running the program computes the values on an Evaluation:
// a loop's pass over a line runs only those operations, with every stack slot, literal and
// register resolved.
namespace formulon::eval {

// The highest index of both stacks; they hold 81 entries each.
inline constexpr int StackLimit = 80;

// Operator codes are character codes of code page 437, plus three marks.
namespace code {
inline constexpr int None = -1;  // no character: none read yet, or outside the text
inline constexpr int Empty = 0;  // the bottom of the operator stack
inline constexpr int AssignMark = 17;
inline constexpr int NegateMark = 18;
inline constexpr int ProductMark = '*';
inline constexpr int Bracket = '(';
inline constexpr int Plus = '+';
inline constexpr int Minus = '-';
inline constexpr int Divide = '/';
inline constexpr int Power = '^';
inline constexpr int Store = '>';
inline constexpr int Less = '<';
inline constexpr int Equal = '=';
inline constexpr int StoreAt = ';';
inline constexpr int Arc = 'a';
inline constexpr int LineReference = glyph::Pound;
}  // namespace code

enum class Flow : std::uint8_t {
  Scanning,
  EndAfterStep,  // the scan ends after the current step; the end step follows
  Stopped,       // ends at once, without the end step (a jump to a label)
  RunningTotal,  // ends at once; the rest of the text after Σ is evaluated in its place
};

// Where the operator stack and the tops stand at one point of a text, with the scan's own state:
// everything the steps decide on. The text decides it alone, so it is followed when the text is
// compiled, and a compiled block is known by the structure it starts from.
struct Structure {
  std::array<std::int16_t, StackLimit + 1> operatorStack{};
  // Both tops stay within 0..StackLimit whatever the text, so no step reads or writes outside
  // the stacks.
  std::int16_t operatorTop = 0;
  std::int16_t valueTop = 0;
  // The terms since the last mean, restart or assignment; a pass reads each position once at
  // most, so the count stays far below its limit, and the mean takes at most INT16_MAX of them.
  std::int32_t termCount = 1;
  std::int16_t current = code::None;  // the character most recently read
  bool pendingBracketAssign = false;

  friend bool operator==(const Structure&, const Structure&) = default;
};

// The storage of a register for a compiled step: a fixed cell (z, f, the bank), or the x or the y
// of the evaluation that runs it.
struct RegisterCell {
  double* fixed = nullptr;
  bool isY = false;
};

// What a compiled step does. Operand steps set the operand; value steps work on the operand and
// the value-stack slot they name; decisions branch on what only the running program can know;
// transitions go on to the next block.
enum class OpCode : std::uint8_t {
  SetOperand,        // value
  LoadCell,          // the register cell
  LoadTop,           // the slot
  LoadLineNumber,    // #
  LoadRandom,        // rd
  LiteralFactorial,  // value, flag (the literal has a point), slot (its base)
  StoreProduct,      // the operand, held within the bounds, into the slot
  MultiplyTop,
  // Pairs of the steps above that follow each other in most formulas, run as one.
  PushConstant,      // SetOperand + StoreProduct; value is held already
  PushCell,          // LoadCell + StoreProduct
  PushTop,           // LoadTop (of other) + StoreProduct
  MultiplyConstant,  // SetOperand + MultiplyTop
  MultiplyByTop,     // LoadTop (of other) + MultiplyTop
  LessConstant,      // SetOperand + Less
  EqualConstant,     // SetOperand + Equal
  DivideTop,
  RaiseTop,
  Negate,
  Equal,
  Less,
  Function,          // letter, flag (the arc form)
  StoreAt,           // @ = operand
  SetZero,           // a new running sum in the slot
  FoldTerm,          // the product in slot joins the sum in other, negated first when negate
  StoreRegister,     // the slot's value into the cell, negated when negate
  Mean,              // the slot divided by value
  PostfixFactorial,  // of the slot
  Result,            // the result is the value of the outermost level
  ResultToAt,        // @ = the result
  Beep,
  Reset,      // flag: all registers
  Reserved,   // the notice of ƒ
  LabelJump,  // the label name (index)
  LabelLineNumber,
  // Decision: letter; flag: the store form, which stores the slot (negated: negate); index: the
  // op its one branch leads to, once compiled.
  LineStep,
  FindLabel,     // decision: the label name (index)
  Show,          // letter (the notation), index (the position of "?")
  EndAfterShow,  // to the end step (target), read anew when the show command rewrote the text
  EndIfEnded,    // to the end step (target) when a line reference ended the scan
  ResetFlow,
  Jump,    // target
  Stop,    // letter: the flow; index: the position it stopped at
  Finish,  // the evaluation is complete
};

struct Op {
  OpCode code = OpCode::Finish;
  std::uint8_t letter = 0;
  bool flag = false;
  bool negate = false;
  std::int16_t slot = 0;
  std::int16_t other = 0;
  std::int32_t column = 0;   // the source column of the step
  std::int32_t index = 0;    // a link, a label name or a position
  std::int32_t target = -1;  // the op a link leads to once compiled; a decision's first branch
  double value = 0;
  RegisterCell cell{};
};

// What a decision of the running program leaves: the operand, and the outcome it took.
struct Decided {
  double operand;
  int outcome;
};

// The values of one evaluation: what its program reads and writes when it runs.
struct Evaluation {
  Evaluation(App& appIn, Text& sourceIn, Text& textIn, double& resultIn, double& xIn, double& yIn)
      : app(appIn), source(sourceIn), text(textIn), result(resultIn), x(xIn), y(yIn) {}

  App& app;
  Text& source;  // what is read: a private copy, so that lines moving under it change nothing
  Text& text;    // the caller's text, rewritten by the show command
  double& result;
  double& x;
  double& y;

  // For every open level a running sum with a running product above it.
  std::array<double, StackLimit + 1> valueStack{};
  // Set by a line reference that ends the scan (F1, the loop limit); the text sets the rest.
  Flow flow = Flow::Scanning;
  bool labelJump = false;        // a jump to a label was asked for, here or in a line referred to
  bool sourceRewritten = false;  // the show command rewrote what is read

  double& value(int slot) {
    assert(slot >= 0 && slot <= StackLimit);
    return valueStack[static_cast<std::size_t>(slot)];
  }
  double& cell(const RegisterCell& c) { return c.fixed ? *c.fixed : (c.isY ? y : x); }
};

// Assigns value only when it is a finite 64-bit float: a step whose result is not (a logarithm
// of 0, an overflow) has no effect, so no NaN or infinity ever reaches a stack or a register.
inline void assignFinite(double& target, double value) {
  if (std::isfinite(value)) target = value;
}

// The memory check of long calculations: the free text memory in bytes, after the memory-full
// screen has been shown and left when it is short.
inline double checkMemory(App& app) {
  if (app.evalHooks.checkMemory) return app.evalHooks.checkMemory();
  return static_cast<double>(freeTextMemory());
}

}  // namespace formulon::eval
