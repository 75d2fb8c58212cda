#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "eval/tokens.h"
#include "platform/text.h"
#include "state/app.h"

// The state of one evaluation and the steps that the evaluator, the registers, the line
// references and the functions share. Internal to the evaluator.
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
inline constexpr int LineReference = 0x9C;  // £
}  // namespace code

// Two bounds hold every stored value away from exact zero and from overflow.
inline constexpr double Floor = EmptyValue;
inline constexpr double Ceiling = 1e200;

enum class Flow : std::uint8_t {
  Scanning,
  EndAfterStep,  // the scan ends after the current step; the end step follows
  Stopped,       // ends at once, without the end step (a jump to a label)
  RunningTotal,  // ends at once; the rest of the text after Σ is evaluated in its place
};

// What one evaluation reads and writes. The value stack holds, for every open level, a running
// sum with a running product above it; the operator stack holds what is pending between them.
struct Evaluation {
  Evaluation(App& appIn, Text& sourceIn, TokenTable& tokensIn, Text& textIn, double& resultIn,
             double& xIn, double& yIn)
      : app(appIn),
        source(sourceIn),
        tokens(tokensIn),
        text(textIn),
        result(resultIn),
        x(xIn),
        y(yIn) {
    tokens.restart(source, app.state.extMode);
  }

  App& app;
  Text& source;        // what is read: a private copy, so that lines moving under it change nothing
  TokenTable& tokens;  // the tokens of source
  Text& text;          // the caller's text, rewritten by the show command
  double& result;
  double& x;
  double& y;

  std::array<double, StackLimit + 1> valueStack{};
  std::array<std::int16_t, StackLimit + 1> operatorStack{};
  // The terms since the last mean, restart or assignment; a pass reads each position once at most,
  // so the count stays far below its limit, and the mean takes at most INT16_MAX of them.
  int termCount = 1;
  bool pendingBracketAssign = false;
  int current = code::None;  // the character most recently read
  Flow flow = Flow::Scanning;
  int scanEnd = 0;  // the last position the scan reads: the text's end, or 0 once it ends early
  bool labelJump = false;  // a jump to a label was asked for, here or in a line referred to

  // The show command rewrites what is read: the tokens are read anew from the new text.
  void rewriteSource(Text rewritten) {
    source = std::move(rewritten);
    tokens.restart(source, app.state.extMode);
  }

  int length() const { return static_cast<int>(source.size()); }
};

// The tops of the two stacks and the operand: what every step changes. Both tops stay within
// 0..StackLimit whatever the text, so no step ever reads or writes outside the stacks. The scan
// keeps its machine in locals, so that a pass of a loop works in registers; a step of another
// file runs on a copy, which the scan takes back after it.
struct Machine {
  explicit Machine(Evaluation& evaluation) : ev(evaluation) {}

  Evaluation& ev;
  // Indexes as wide as addresses, so that indexing the stacks needs no widening.
  std::ptrdiff_t valueTop = 0;
  std::ptrdiff_t operatorTop = 0;
  double operand = 0;
  int scanPos = 1;  // 1-based position of the character being read

  void takeBack(const Machine& copy) {
    valueTop = copy.valueTop;
    operatorTop = copy.operatorTop;
    operand = copy.operand;
    scanPos = copy.scanPos;
  }
  [[gnu::cold]] void beep() { ev.app.sound().beep(); }
  // The scan ends after the current step.
  void endScan(Flow flow) {
    ev.flow = flow;
    ev.scanEnd = 0;
  }
  // A self-reference restarted the scan: only a restart leaves the position before the first
  // character, where the scan goes on from.
  bool restarted() const { return scanPos == 0; }

  double& topValue() { return ev.valueStack[static_cast<std::size_t>(valueTop)]; }
  double& valueBelow(int k) {
    return ev.valueStack[static_cast<std::size_t>(std::max<std::ptrdiff_t>(valueTop - k, 0))];
  }
  int topOperator() const { return ev.operatorStack[static_cast<std::size_t>(operatorTop)]; }
  int operatorBelow(int k) const {
    return ev.operatorStack[static_cast<std::size_t>(std::max<std::ptrdiff_t>(operatorTop - k, 0))];
  }
  void setTopOperator(int c) {
    if (c != code::None)
      ev.operatorStack[static_cast<std::size_t>(operatorTop)] = static_cast<std::int16_t>(c);
  }

  // A push onto a full operator stack is refused with a beep.
  bool pushOperator(int c) {
    if (operatorTop >= StackLimit) {
      beep();
      return false;
    }
    ++operatorTop;
    setTopOperator(c);
    return true;
  }
  // A pop at the bottom beeps and leaves the stacks as they are.
  bool popOperator() {
    if (operatorTop == 0) {
      beep();
      return false;
    }
    --operatorTop;
    return true;
  }
  void lowerOperatorTop() { operatorTop = std::max<std::ptrdiff_t>(operatorTop - 1, 0); }
  void lowerValueTop() { valueTop = std::max<std::ptrdiff_t>(valueTop - 1, 0); }
  // Callers have checked operatorTop < StackLimit.
  void raiseBoth() {
    ++operatorTop;
    valueTop = std::min<std::ptrdiff_t>(valueTop + 1, StackLimit);
  }
  void lowerBoth() {
    lowerOperatorTop();
    lowerValueTop();
  }

  // The byte at scanPos + offset, or code::None outside the text.
  int peek(int offset) const {
    const int index = scanPos - 1 + offset;
    if (index < 0 || index >= ev.length()) return code::None;
    return static_cast<unsigned char>(ev.source[static_cast<std::size_t>(index)]);
  }
  Lookahead lookahead() const { return lookaheadAfter(ev.source, scanPos); }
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

// The steps of the evaluation that the steps of the other files run (evaluator.cpp). Below,
// the steps marked cold are the rare ones in a pass of a loop: the scan keeps its registers for
// the others.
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
[[gnu::cold]] void assignment(Machine& m, int letter);
// The operands of p, # and rd.
inline constexpr double PiValue = 180 * DegToRad;  // 3.141592653589794, as degrees see pi
[[gnu::cold]] double lineNumberOperand(const App& app);
[[gnu::cold]] double randomOperand(App& app);
[[gnu::cold]] void resetAction(Evaluation& ev, bool allRegisters);
[[gnu::cold]] void meanAction(Machine& m);
[[gnu::cold]] void showAction(Machine& m);

// Line references, loops and labels (line_refs.cpp; the line-operator step itself, which every
// pass of a loop runs, is in evaluator.cpp).
// References reach the line indexes 1..1999 (line numbers 2..2000).
inline constexpr int FirstReachable = 1;
inline constexpr int LastReachable = 1999;
inline constexpr int NestingLimit = 100;
inline constexpr int ProgressInterval = 1000;

// u w j d stand for lines 2-5; 206-211, reached only through labels, for lines 6-11.
inline int lineFunctionCode(int lineNumber) {
  constexpr std::array<int, 4> Letters = {'u', 'w', 'j', 'd'};
  return lineNumber <= 5 ? Letters[static_cast<std::size_t>(lineNumber - 2)] : 200 + lineNumber;
}
inline int lineNumberOf(int lineFunction) {
  switch (lineFunction) {
    case 'u':
      return 2;
    case 'w':
      return 3;
    case 'j':
      return 4;
    case 'd':
      return 5;
    default:
      return lineFunction - 200;
  }
}

// value>£n: the running product is written in front of the text of line index n.
[[gnu::cold]] void storeIntoLine(Machine& m, int n);
// Line index n, which is not the line being evaluated at this depth, is evaluated one level
// deeper into the operand.
void nestedEvaluation(Machine& m, int n);
[[gnu::cold]] void loopLimitNotice(Machine& m);
[[gnu::cold]] void labelReference(Machine& m);
[[gnu::cold]] void reservedNotice(Evaluation& ev);

// Functions (functions.cpp).
void functionStep(Machine& m, int op);
[[gnu::cold]] void postfixFactorial(Machine& m);

}  // namespace formulon::eval
