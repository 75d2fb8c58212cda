#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <optional>

#include "eval/evaluation.h"
#include "eval/program.h"
#include "eval/tokens.h"
#include "platform/text.h"
#include "state/app.h"

// The machine the steps of an evaluation run on while its text is compiled, and the steps that
// the evaluator, the registers, the line references and the functions share. Internal to the
// evaluator.
namespace formulon::eval {

// The steps run on a machine while the text is compiled: it holds the structure, and hands what
// depends on values to the compiler as operations, and what only the running program can know
// (a line reference's outcome, a label's line) as decisions.
struct Machine : Structure {
  Machine(Compiler& compilerIn, App& appIn, const Text& sourceIn, const Structure& from,
          int scanPosIn)
      : Structure(from), compiler(compilerIn), app(appIn), source(sourceIn), scanPos(scanPosIn) {}

  Compiler& compiler;
  App& app;
  const Text& source;
  int scanPos;  // 1-based position of the character being read: the column of the steps
  Flow flow = Flow::Scanning;
  bool restarted = false;  // a self-reference restarted the scan: the rest of the token is left
  bool mayEnd = false;     // a step of the token may end the scan when it runs
  bool rewrites = false;   // the show command may rewrite the text when it runs

  void emit(Op op) {
    // The slots an op names lie within the value stack.
    assert(op.slot >= 0 && op.slot <= StackLimit && op.other >= 0 && op.other <= StackLimit);
    op.column = scanPos;
    compiler.emit(op);
  }
  // The outcome the running program takes at op, one of count; the program branches on it.
  int decide(Op op, int count) {
    op.column = scanPos;
    return compiler.decide(op, count);
  }
  // The running program sounds the event's cue and records it at the step's column.
  void beep(EvalEventKind kind) {
    emit({.code = OpCode::Beep, .letter = static_cast<std::uint8_t>(kind)});
  }
  // The scan ends after the current step.
  void endScan(Flow ending) { flow = ending; }

  int topOperator() const { return operatorStack[top()]; }
  int operatorBelow(int k) const {
    return operatorStack[static_cast<std::size_t>(std::max(operatorTop - k, 0))];
  }
  void setTopOperator(int c) {
    if (c != code::None) operatorStack[top()] = static_cast<std::int16_t>(c);
  }
  // The value-stack slot k below the top (0 is the top), for the program.
  std::int16_t valueSlot(int k = 0) const {
    return static_cast<std::int16_t>(std::max(valueTop - k, 0));
  }

  // A push onto a full operator stack is refused with a beep.
  bool pushOperator(int c) {
    if (operatorTop >= StackLimit) {
      beep(EvalEventKind::StackFull);
      return false;
    }
    ++operatorTop;
    setTopOperator(c);
    return true;
  }
  // A pop at the bottom beeps and leaves the stacks as they are.
  bool popOperator() {
    if (operatorTop == 0) {
      beep(EvalEventKind::CharacterRefused);
      return false;
    }
    --operatorTop;
    return true;
  }
  void lowerOperatorTop() { operatorTop = static_cast<std::int16_t>(std::max(operatorTop - 1, 0)); }
  void lowerValueTop() { valueTop = static_cast<std::int16_t>(std::max(valueTop - 1, 0)); }
  // Callers have checked operatorTop < StackLimit.
  void raiseBoth() {
    assert(operatorTop < StackLimit);
    ++operatorTop;
    valueTop = static_cast<std::int16_t>(std::min(valueTop + 1, StackLimit));
  }
  void lowerBoth() {
    lowerOperatorTop();
    lowerValueTop();
  }

  // The byte at scanPos + offset, or code::None outside the text.
  int peek(int offset) const {
    const int index = scanPos - 1 + offset;
    if (index < 0 || index >= length()) return code::None;
    return static_cast<unsigned char>(source[static_cast<std::size_t>(index)]);
  }
  Lookahead lookahead() const { return lookaheadAfter(source, scanPos); }
  int length() const { return static_cast<int>(source.size()); }

 private:
  std::size_t top() const {
    assert(operatorTop >= 0 && operatorTop <= StackLimit);
    assert(valueTop >= 0 && valueTop <= StackLimit);
    return static_cast<std::size_t>(operatorTop);
  }
};

// A block is known by the Structure it starts from: what a later step decides on belongs in
// Structure, never in the Machine's own fields (the token being compiled), or two blocks that
// differ in it would pass for one.
static_assert(sizeof(Machine) == sizeof(Structure) + 32, "a field added to the Machine");

// The steps (evaluator.cpp).
// The token that the scan meets at scanPos; scanPos is left on its last character.
void compileToken(Machine& m, const Token& token);
// The end step of the evaluation. Returns false when closing the final level restarted the scan.
bool compileEnd(Machine& m);
// An operand is complete: the operators waiting for it are applied. ahead is what follows
// scanPos.
void applyPending(Machine& m, const Lookahead& ahead);
inline void applyPending(Machine& m) {
  applyPending(m, m.lookahead());
}
void closeTerm(Machine& m, int c);
// What closes a level: a closing bracket of the text, or the end of an assignment or of the
// formula.
enum class Closer : std::uint8_t { Bracket, LevelEnd };
// Closes one level. ahead is what follows scanPos.
void closeBracket(Machine& m, const Lookahead& ahead, Closer closer);
inline void closeBracket(Machine& m) {
  closeBracket(m, m.lookahead(), Closer::LevelEnd);
}

// Registers and operands (registers.cpp).
// The storage of a register character: x and y are the evaluation's own; nothing for a character
// that names no register.
std::optional<RegisterCell> registerCell(App& app, int c);
void assignment(Machine& m, int letter);
void meanAction(Machine& m);
void showAction(Machine& m);
// The operands of p, # and rd.
inline constexpr double PiValue = 180 * DegToRad;  // 3.141592653589794, as degrees see pi
double lineNumberOperand(const App& app);
double randomOperand(App& app);
void resetAction(Evaluation& ev, bool allRegisters);
// The show command's rewriting of the text at position scanPos with the notation; returns false
// when the rewritten text would not fit in a line and the text stays.
bool rewriteWithShow(Evaluation& ev, int scanPos, char notation);

// Line references, loops and labels (line_refs.cpp; the line-operator step itself, which every
// pass of a loop runs, is with the program that runs it).
// References reach the line indexes 1..1999 (line numbers 2..2000).
inline constexpr int FirstReachable = 1;
inline constexpr int LastReachable = 1999;
inline constexpr int NestingLimit = 100;
inline constexpr int ProgressInterval = 1000;

// u w j d stand for lines 2-5; 206-211, reached only through labels, for lines 6-11.
inline constexpr std::array<int, 4> LineFunctionLetters = {'u', 'w', 'j', 'd'};
inline constexpr int FirstLineFunctionLine = 2;
inline constexpr int LastLineFunctionLine = 11;
constexpr int lineFunctionCode(int lineNumber) {
  const auto letter = static_cast<std::size_t>(lineNumber - FirstLineFunctionLine);
  return letter < LineFunctionLetters.size() ? LineFunctionLetters[letter] : 200 + lineNumber;
}

namespace detail {
// The line number of each line function's code: lineFunctionCode read backwards.
constexpr std::array<std::int8_t, 256> makeLineNumbers() {
  std::array<std::int8_t, 256> lines{};
  for (int line = FirstLineFunctionLine; line <= LastLineFunctionLine; ++line)
    lines[static_cast<std::size_t>(lineFunctionCode(line))] = static_cast<std::int8_t>(line);
  return lines;
}
inline constexpr std::array<std::int8_t, 256> LineNumbers = makeLineNumbers();
}  // namespace detail

inline int lineNumberOf(std::uint8_t lineFunction) {
  assert(detail::LineNumbers[lineFunction] != 0);
  return detail::LineNumbers[lineFunction];
}

// value>£n: value (the running product with the sign of its term) is written in front of the
// text of line index n.
void storeIntoLine(Evaluation& ev, int n, double value);
// Line index n, which is not the line being evaluated at this depth, is evaluated one level
// deeper into the operand.
void nestedEvaluation(Evaluation& ev, int n, double& operand);
void loopLimitNotice(Evaluation& ev, int column);
void labelReference(Machine& m);
void reservedNotice(App& app);
// The label steps of the running program, for the name text.
void labelJump(Evaluation& ev, const Text& name);
double labelLineNumber(App& app, const Text& name);
// The decision of a label reference that names a line: 0 when it names none that can be reached
// (the operand is then 0, with a beep), 1..10 for the lines 2..11 (a function of the next
// operand), 11 for a line above 11 (the operand is its number).
inline constexpr int LabelOutcomes = LastLineFunctionLine + 1;
Decided labelOutcome(Evaluation& ev, const Text& name, double operand);

// Functions (functions.cpp).
void functionStep(Machine& m, int op);
// The value of the prefix function op (the arc form when arc) at t, as the program runs it.
double functionValue(App& app, int op, bool arc, double t);
void postfixFactorial(App& app, double& top);
// A literal ended by "!": its factorial (unchanged when there is none to take).
double literalFactorial(App& app, double value, bool fraction, int base);

}  // namespace formulon::eval
