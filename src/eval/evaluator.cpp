#include "eval/evaluator.h"

#include <bit>
#include <cmath>
#include <memory>
#include <vector>

#include "eval/evaluation.h"
#include "eval/functions.h"
#include "eval/registers.h"
#include "eval/syntax.h"

namespace formulon::eval {

namespace {

// How applyPending treats each operator code (codes are bytes; the marks are below 32).
enum class OperatorKind : std::uint8_t {
  Push,     // the operand becomes a product of its own: a bracket, a sum, a placeholder ...
  Product,  // the product mark: the operand multiplies the top value
  Divide,
  Function,  // s c t q k l n e i g and the bar
  Negate,
  Equal,
  Less,
  Line,  // u w j d, 206-211 and £
  Power,
  StoreAt,
};

// What a "+" or "-" (and closeTerm) finds on top of the operator stack.
enum class TermRole : std::uint8_t {
  Other,    // a pending operator that the additive operator replaces
  Sign,     // the "+" or "-" is the sign of the operand that follows: a function, a power ...
  Negated,  // the negate mark
  Start,    // the bottom or a bracket: the start of a level
  Minus,    // the running sum below is being subtracted from
  Product,  // the product mark: a running product waits to be folded into its sum
};

struct OperatorTables {
  std::array<OperatorKind, 256> kind{};
  std::array<TermRole, 256> term{};
};

constexpr OperatorTables makeOperatorTables() {
  OperatorTables tables{};
  tables.kind.fill(OperatorKind::Push);
  tables.kind[code::ProductMark] = OperatorKind::Product;
  tables.kind[code::Divide] = OperatorKind::Divide;
  for (char c : std::string_view("sctqklneig|")) {
    tables.kind[static_cast<unsigned char>(c)] = OperatorKind::Function;
  }
  for (char c : std::string_view("uwjd")) {
    tables.kind[static_cast<unsigned char>(c)] = OperatorKind::Line;
  }
  for (int c = 206; c <= 211; ++c) tables.kind[static_cast<unsigned>(c)] = OperatorKind::Line;
  tables.kind[code::LineReference] = OperatorKind::Line;
  tables.kind[code::NegateMark] = OperatorKind::Negate;
  tables.kind[code::Equal] = OperatorKind::Equal;
  tables.kind[code::Less] = OperatorKind::Less;
  tables.kind[code::Power] = OperatorKind::Power;
  tables.kind[code::StoreAt] = OperatorKind::StoreAt;
  for (char c : std::string_view("^=;sctqilnegkuwjd|")) {
    tables.term[static_cast<unsigned char>(c)] = TermRole::Sign;
  }
  tables.term[code::AssignMark] = TermRole::Sign;
  tables.term[code::NegateMark] = TermRole::Negated;
  tables.term[code::Empty] = TermRole::Start;
  tables.term[code::Bracket] = TermRole::Start;
  tables.term[code::Minus] = TermRole::Minus;
  tables.term[code::ProductMark] = TermRole::Product;
  return tables;
}

constexpr OperatorTables Operators = makeOperatorTables();

OperatorKind kindOf(int op) {
  return Operators.kind[static_cast<unsigned>(op) & 0xFF];
}

TermRole termRoleOf(int op) {
  return Operators.term[static_cast<unsigned>(op) & 0xFF];
}

// A step of another file runs on a copy of the machine, which is taken back after it: the scan's
// own machine never leaves the scan, so that it can stay in registers.
template <class Step>
void onCopy(Machine& m, Step step) {
  Machine copy(m);
  step(copy);
  m.takeBack(copy);
}

void closeTerm(Machine& m, int c, TermRole top);

// The high 32 bits of a value's magnitude, its exponent and leading mantissa bits: their order is
// the magnitudes' order.
constexpr std::uint32_t highWordOfMagnitude(double value) {
  return static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(value) >> 32) & 0x7FFFFFFFu;
}

bool withinBounds(double value) {
  // A high word strictly between those of the bounds settles it without floating-point compares.
  constexpr std::uint32_t Low = highWordOfMagnitude(Floor) + 1;
  constexpr std::uint32_t Span = highWordOfMagnitude(Ceiling) - Low;
  if (highWordOfMagnitude(value) - Low < Span) return true;
  const double magnitude = std::fabs(value);
  return magnitude >= Floor && magnitude < Ceiling;
}

// A finite value outside the bounds is moved to the nearest bound, keeping its sign.
void holdWithinBounds(double& value) {
  const double magnitude = std::fabs(value);
  if (magnitude < Floor) value = value == 0 ? Floor : std::copysign(Floor, value);
  if (magnitude >= Ceiling) value = std::copysign(ValueCeiling, value);
}

// The operand, held between the floor and the ceiling, becomes the top value of a product.
void storeProduct(Machine& m) {
  if (!withinBounds(m.operand)) holdWithinBounds(m.operand);
  m.topValue() = m.operand;
  m.setTopOperator(code::ProductMark);
}

// The operand becomes a product of its own, above whatever stands on the stacks.
void pushProduct(Machine& m) {
  if (m.operatorTop < StackLimit) {
    m.raiseBoth();
  } else {
    m.beep();  // the operand overwrites the top value and its marker
  }
  storeProduct(m);
}

// The product mark on top stays. A product within the bounds is finite: one test serves both.
void multiplyTop(Machine& m) {
  const double product = m.operand * m.topValue();
  if (withinBounds(product)) {
    m.operand = product;
  } else {
    assignFinite(m.operand, product);
    holdWithinBounds(m.operand);
  }
  m.topValue() = m.operand;
}

void divideTop(Machine& m) {
  double& operand = m.operand;
  if (operand == 0) {
    operand = Floor;
  } else if (std::fabs(operand) < Floor) {
    operand = std::copysign(Floor, operand);
  }
  assignFinite(operand, m.topValue() / operand);
  m.popOperator();
  storeProduct(m);
}

void raiseTop(Machine& m) {
  m.operand = power(m.ev.app, m.topValue(), m.operand);
  m.popOperator();
  storeProduct(m);
}

// The line being evaluated at this depth refers to itself: its evaluation starts again.
// Registers and lines changed during the pass keep their new values. The position before the
// first character says that the scan was restarted (Machine::restarted).
void restart(Machine& m) {
  m.scanPos = 0;
  m.valueTop = 0;
  m.operatorTop = 0;
  m.ev.termCount = 1;
}

// Long loops keep the screen current: every 1000 references redraw the registers and the sheet.
void countReference(App& app) {
  LineReferences& references = app.references;
  if (++references.referenceCount <= ProgressInterval) return;
  references.referenceCount = 0;
  if (app.evalHooks.showProgress) app.evalHooks.showProgress();
}

// F1 and F2 at a line reference. The keyboard is looked at when it may hold a key, and at each
// reference that redraws the progress, where a keyboard that reads its device only as it is
// looked at (a terminal) takes in what has arrived.
void pollEvents(App& app) {
  if (!app.evalHooks.serveEvents) return;
  if (app.references.referenceCount >= ProgressInterval || app.keyboard().keyMayWait()) {
    app.evalHooks.serveEvents();
  }
}

// The top operator is a line operator and its operand has arrived. Here rather than with the
// other line steps: every pass of a loop runs it, and the scan is flattened with it. Returns
// false when a self-reference restarted the scan, so that the continuation is left at once.
bool lineOperatorStep(Machine& m, int op) {
  App& app = m.ev.app;
  double& f = app.registers.regF;
  if (op != code::LineReference) {
    f = m.operand;  // the argument of a line function arrives in register f
    m.operand = lineNumberOf(op);
  }
  if (std::fabs(f) < Floor) f = Floor;
  // The line number is the operand's whole part: outside 2..2000 it is just a number.
  if (!(m.operand >= FirstReachable + 1 && m.operand < LastReachable + 2)) return true;
  const int n = static_cast<int>(m.operand) - 1;
  pollEvents(app);
  LineReferences& references = app.references;
  if (app.state.interrupted != 0) {
    m.operand = 1;
    m.endScan(Flow::EndAfterStep);
  } else if (m.operatorTop >= 3 && m.operatorBelow(1) == code::Store) {
    onCopy(m, [n](Machine& copy) { storeIntoLine(copy, n); });
  } else if (references.nestingDepth < NestingLimit) {
    app.events.f1Enabled = true;  // served at each line reference from here on
    app.events.f2Enabled = true;
    if (references.depthLine[static_cast<std::size_t>(references.nestingDepth)] == n) {
      // A restart counts for the progress redraw too, so that a loop that never reaches its end
      // still keeps the screen current.
      countReference(app);
      restart(m);
      return false;
    }
    onCopy(m, [n](Machine& copy) { nestedEvaluation(copy, n); });
  } else {
    onCopy(m, loopLimitNotice);
  }
  countReference(app);
  return true;
}

// Applies an operator that turns the operand into a new one and then leaves (a function, a sign,
// a comparison, a line, a power). Returns true when the operators below wait for the result.
bool applyWaitingOperator(Machine& m, const Lookahead& ahead, int op, OperatorKind kind) {
  switch (kind) {
    case OperatorKind::Function:
      onCopy(m, [op](Machine& copy) { functionStep(copy, op); });
      break;
    case OperatorKind::Negate:
      m.operand = -m.operand;
      break;
    case OperatorKind::Equal:
      if (std::fabs(m.operand) < Floor) m.operand = Floor;
      m.operand = m.operand == m.topValue() ? -1 : 0;
      m.topValue() = 1;  // the product marker below multiplies 1 by the comparison
      break;
    case OperatorKind::Less:
      m.operand = m.topValue() < m.operand ? -1 : 0;
      m.topValue() = 1;
      break;
    case OperatorKind::Line:
      if (!lineOperatorStep(m, op)) return false;  // a self-reference restarted the scan
      break;
    case OperatorKind::Power:
      raiseTop(m);
      m.lowerValueTop();  // the power leaves the value stack and becomes the operand
      break;
    default:
      break;
  }
  // The applied operator leaves. At the bottom nothing is left to apply it to.
  if (!m.popOperator()) return false;
  m.scanPos = ahead.blanksEnd;
  // The result is the base of a following power (for a power, the base of the next one).
  if (ahead.character == code::Power) {
    pushProduct(m);
    return false;
  }
  return true;
}

// The operators that wait for an operand are applied to it, innermost first, until one of them
// takes the operand into the value stack.
void dispatchPending(Machine& m, const Lookahead& ahead) {
  for (;;) {
    const int op = m.topOperator();
    const OperatorKind kind = kindOf(op);
    switch (kind) {
      case OperatorKind::Product:
        multiplyTop(m);
        return;
      case OperatorKind::Divide:
        divideTop(m);
        return;
      case OperatorKind::Push:
        pushProduct(m);
        return;
      case OperatorKind::StoreAt:
        m.ev.app.registers.upperRegs[0] = m.operand;
        m.lowerOperatorTop();
        return;
      default:
        if (!applyWaitingOperator(m, ahead, op, kind)) return;
    }
  }
}

}  // namespace

void applyPending(Machine& m, const Lookahead& ahead) {
  // A power applies to this operand alone: it becomes a product of its own.
  if (ahead.character == code::Power && m.topOperator() == code::ProductMark) {
    pushProduct(m);
    return;
  }
  dispatchPending(m, ahead);
}

void closeTerm(Machine& m, int c) {
  closeTerm(m, c, termRoleOf(m.topOperator()));
}

namespace {

void closeTerm(Machine& m, int c, TermRole top) {
  switch (top) {
    case TermRole::Start:
      // A sign at the start of a level opens a new running sum.
      if (m.operatorTop < StackLimit) {
        m.raiseBoth();
        m.topValue() = 0;
      } else {
        m.beep();
      }
      break;
    case TermRole::Minus:
      c = c == code::Minus ? code::Plus : code::Minus;  // two signs in a row
      break;
    case TermRole::Product:
      if (const int below = m.operatorBelow(1); below == code::Plus || below == code::Minus) {
        if (below == code::Plus) m.topValue() = -m.topValue();
        double& sum = m.valueBelow(1);
        assignFinite(sum, sum - m.topValue());
        if (std::fabs(sum) < Floor) sum = Floor;  // the sign of a vanishing sum is not kept
        m.lowerBoth();
      }
      break;  // otherwise the product itself becomes the running sum
    default:
      break;  // c replaces the pending operator
  }
  m.setTopOperator(c);
}

// ">" and a register: the running product (with the sign of its term) is stored, and no operand
// is applied.
void storeIntoRegister(Machine& m, int c) {
  m.popOperator();  // the ">"
  double v = m.topValue();
  if (std::fabs(v) < Floor) v = Floor;  // a stored 0 reads as an unset register
  if (m.operatorTop > 1 && m.operatorBelow(1) == code::Minus) v = -v;  // the term's sign
  if (double* slot = registerSlot(m.ev.app, m.ev.x, m.ev.y, c)) *slot = v;
}

// Here rather than with the other register steps: it is the operand step of every register
// character, and the scan is flattened with it. The operand is what the register character
// reads when it names none (p, # and rd).
void registerAccess(Machine& m, int c, const Lookahead& ahead) {
  if (m.topOperator() == code::Store) {
    storeIntoRegister(m, c);  // the running product goes on unchanged
    return;
  }
  if (double* slot = registerSlot(m.ev.app, m.ev.x, m.ev.y, c)) m.operand = *slot;
  applyPending(m, ahead);
}

}  // namespace

void closeBracket(Machine& m, const Lookahead& ahead, Closer closer) {
  if (m.operatorTop > 0) {
    closeTerm(m, m.ev.current);
    if (m.operatorBelow(1) == code::AssignMark) {
      m.lowerOperatorTop();
      m.setTopOperator(code::Store);
      const int letter = m.operatorBelow(1);
      storeIntoRegister(m, letter);
      m.ev.current = letter;
    }
    if (m.operatorTop < 2) m.operatorTop = 2;
    if (ahead.character == code::Power && m.operatorBelow(2) == code::ProductMark) {
      // The bracket's value stays as a product of its own, its bracket code standing as the
      // marker, so that the following power applies to it alone.
      m.lowerOperatorTop();
      return;
    }
    m.lowerOperatorTop();
  }
  m.operand = m.topValue();
  if (m.operatorTop == 0) {
    m.beep();
  } else if (m.valueTop == 0 && closer == Closer::Bracket) {
    // A bracket whose level holds no value (one never opened, as in "a)"): there is nothing to
    // close, so the stacks stay as they are and no operand is applied.
    m.beep();
    return;
  } else {
    m.lowerBoth();
  }
  dispatchPending(m, ahead);
}

namespace {

void additiveStep(Machine& m, int c) {
  const TermRole top = termRoleOf(m.topOperator());
  if (top == TermRole::Sign) {
    if (c == code::Minus) m.pushOperator(code::NegateMark);
    return;
  }
  if (top == TermRole::Negated) {
    if (c == code::Minus) m.popOperator();  // two minus signs cancel
    return;
  }
  if (m.valueTop > 0) ++m.ev.termCount;
  closeTerm(m, c, top);
}

void closingBracketAction(Machine& m, const Lookahead& ahead) {
  closeBracket(m, ahead, Closer::Bracket);
  if (m.restarted() || !m.ev.pendingBracketAssign) return;
  m.ev.pendingBracketAssign = false;
  // The bracket also completes the assignment that began inside it.
  closeBracket(m, ahead, Closer::LevelEnd);
}

// A literal ended by "!" is replaced by its factorial (unchanged when there is none to take).
void numberFactorial(Machine& m, const Token& token) {
  double value = token.value;
  double result = 0;
  double exponent = 0;
  factorial(m.ev.app, value, token.fraction ? 1 : 0, token.code, result, exponent);
  m.operand = value;
}

void runLeadingSteps(Machine& m, const Token& token) {
  for (int i = 0; i < token.leadingSteps; ++i) {
    const LeadingStep& step = token.leading[static_cast<std::size_t>(i)];
    if (step.action == Action::Push) {
      m.pushOperator(step.code);
    } else {
      additiveStep(m, step.code);
    }
  }
}

// The token stays where it is in its table while its action runs (nested evaluations read into
// tables of their own); only the show command reads the text anew, and nothing reads the token
// after it.
void runToken(Machine& m, const Token& token) {
  if (token.leadingSteps != 0) runLeadingSteps(m, token);
  m.ev.current = token.current;
  m.scanPos = token.last;
  switch (token.action) {
    case Action::Skip:
      break;
    case Action::LabelReference:
      onCopy(m, labelReference);
      break;
    case Action::LineNumber:
      m.operand = lineNumberOperand(m.ev.app);
      registerAccess(m, '#', token.ahead);
      break;
    case Action::Factorial:
      onCopy(m, postfixFactorial);
      break;
    case Action::RegisterRead:
      registerAccess(m, token.code, token.ahead);
      break;
    case Action::Assignment:
      onCopy(m, [&token](Machine& copy) { assignment(copy, token.code); });
      break;
    case Action::Number:
      m.operand = token.value;
      applyPending(m, token.ahead);
      break;
    case Action::NumberFactorial:
      numberFactorial(m, token);
      applyPending(m, token.ahead);
      break;
    case Action::Additive:
      additiveStep(m, token.code);
      break;
    case Action::Pi:
      m.operand = PiValue;
      registerAccess(m, 'p', token.ahead);
      break;
    case Action::Random:
      m.operand = randomOperand(m.ev.app);
      registerAccess(m, 'r', token.ahead);
      break;
    case Action::Reset:
      resetAction(m.ev, token.code == '*');
      break;
    case Action::Reserved:
      reservedNotice(m.ev);
      break;
    case Action::Push:
      m.pushOperator(token.code);
      break;
    case Action::ClosingBracket:
      closingBracketAction(m, token.ahead);
      break;
    case Action::Show:
      onCopy(m, showAction);
      break;
    case Action::End:
      m.endScan(Flow::EndAfterStep);
      break;
    case Action::Mean:
      onCopy(m, meanAction);
      break;
    case Action::RunningTotal:
      m.endScan(Flow::RunningTotal);
      break;
    case Action::Error:
      m.beep();
      break;
    default:
      __builtin_unreachable();  // every action has its case: no range check before the jump
  }
}

// Runs the tokens from scanPos on until the text or the scan ends. An end after the current
// step leaves scanPos after it, as the end step's look-ahead expects.
void scan(Machine& m) {
  TokenTable& tokens = m.ev.tokens;
  m.ev.scanEnd = m.ev.length();  // the text changes only when the scan ends
  while (m.scanPos <= m.ev.scanEnd) {
    runToken(m, tokens.at(m.scanPos));
    ++m.scanPos;
  }
  // An end at once leaves the position on its step.
  if (m.ev.flow == Flow::Stopped || m.ev.flow == Flow::RunningTotal) --m.scanPos;
}

// Returns false when the closing of the final level restarted the scan (a self-reference in an
// unclosed bracket): the loop then goes on from the first character.
bool endOfEvaluation(Machine& m) {
  closeTerm(m, m.ev.current);
  m.ev.result = m.ev.valueStack[1];
  closeBracket(m);  // also completes a final assignment
  if (m.restarted()) return false;
  m.lowerValueTop();
  if (m.operatorTop != 1) m.beep();  // brackets or operators left open
  m.ev.app.registers.upperRegs[0] = m.ev.result;
  return true;
}

// The steps of this file are built into the run (flattened), so that a loop's pass runs them
// without calls.
// Returns where the scan stopped.
[[gnu::flatten]] int run(Evaluation& ev) {
  Machine m(ev);
  for (;;) {
    scan(m);
    if (ev.flow == Flow::Stopped || ev.flow == Flow::RunningTotal) break;
    if (endOfEvaluation(m)) break;
    ev.flow = Flow::Scanning;
    m.scanPos = 1;
  }
  return m.scanPos;
}

// What one evaluation in progress reads: its own copy of the text, so that lines moving under it
// change nothing, and the tokens of that copy.
struct ReadingRoom {
  Text source;
  TokenTable tokens;
};

// One room for each evaluation in progress (line references and the big-number functions nest
// them), kept in the App between evaluations.
struct ReadingRooms {
  std::vector<std::unique_ptr<ReadingRoom>> rooms;
  std::size_t inUse = 0;
};

// The room of an evaluation, given back when the evaluation ends or unwinds.
class RoomInUse {
 public:
  explicit RoomInUse(App& app) : rooms_(roomsOf(app)) {
    if (rooms_.inUse == rooms_.rooms.size())
      rooms_.rooms.push_back(std::make_unique<ReadingRoom>());
    room_ = rooms_.rooms[rooms_.inUse++].get();
  }
  ~RoomInUse() { --rooms_.inUse; }
  RoomInUse(const RoomInUse&) = delete;
  RoomInUse& operator=(const RoomInUse&) = delete;

  ReadingRoom& operator*() const { return *room_; }

 private:
  static ReadingRooms& roomsOf(App& app) {
    if (!app.evaluatorRoom) app.evaluatorRoom = std::make_shared<ReadingRooms>();
    return *static_cast<ReadingRooms*>(app.evaluatorRoom.get());
  }

  ReadingRooms& rooms_;
  ReadingRoom* room_;
};

// Evaluations end at once while interrupted, and beyond the nesting limit.
bool returnsAtOnce(const App& app) {
  return app.state.interrupted != 0 || app.references.nestingDepth > 100;
}

}  // namespace

Completion evaluateFormula(App& app, Text& text, double& result, double& x, double& y) {
  if (returnsAtOnce(app)) return Completion::Finished;
  const RoomInUse inUse(app);
  ReadingRoom& room = *inUse;
  Text& source = room.source;
  source = text;
  Text runningTotal;
  Text* target = &text;
  bool labelJump = false;
  for (;;) {
    Evaluation ev(app, source, room.tokens, *target, result, x, y);
    const int stop = run(ev);
    labelJump = labelJump || ev.labelJump;
    if (ev.flow != Flow::RunningTotal) break;
    // What stood before Σ is dropped; the rest of the line is added to register f.
    runningTotal = "f=f+" + source.substr(static_cast<std::size_t>(stop));
    source = runningTotal;
    target = &runningTotal;
    if (returnsAtOnce(app)) break;
  }
  return labelJump ? Completion::LabelJump : Completion::Finished;
}

}  // namespace formulon::eval
