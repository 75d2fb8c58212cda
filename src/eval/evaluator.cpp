#include "eval/evaluator.h"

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

void closeTerm(Evaluation& ev, int c, TermRole top);

// The operand, held between the floor and the ceiling, becomes the top value of a product.
void storeProduct(Evaluation& ev) {
  double& operand = ev.operand;
  const double magnitude = std::fabs(operand);
  if (!(magnitude >= Floor && magnitude < Ceiling)) {
    if (magnitude < Floor) operand = operand == 0 ? Floor : std::copysign(Floor, operand);
    if (magnitude >= Ceiling) operand = std::copysign(ValueCeiling, operand);
  }
  ev.topValue() = operand;
  ev.operatorStack[static_cast<std::size_t>(ev.operatorTop)] = code::ProductMark;
}

// The operand becomes a product of its own, above whatever stands on the stacks.
void pushProduct(Evaluation& ev) {
  if (ev.operatorTop < StackLimit) {
    ev.raiseBoth();
  } else {
    ev.app.sound().beep();  // the operand overwrites the top value and its marker
  }
  storeProduct(ev);
}

void multiplyTop(Evaluation& ev) {
  assignFinite(ev.operand, ev.operand * ev.topValue());
  storeProduct(ev);
}

void divideTop(Evaluation& ev) {
  double& operand = ev.operand;
  if (operand == 0) {
    operand = Floor;
  } else if (std::fabs(operand) < Floor) {
    operand = std::copysign(Floor, operand);
  }
  assignFinite(operand, ev.topValue() / operand);
  ev.popOperator();
  storeProduct(ev);
}

void raiseTop(Evaluation& ev) {
  ev.operand = power(ev.app, ev.topValue(), ev.operand);
  ev.popOperator();
  storeProduct(ev);
}

// The line being evaluated at this depth refers to itself: its evaluation starts again.
// Registers and lines changed during the pass keep their new values.
void restart(Evaluation& ev) {
  ev.scanPos = 0;
  ev.valueTop = 0;
  ev.operatorTop = 0;
  ev.termCount = 1;
  ev.restarted = true;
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
bool lineOperatorStep(Evaluation& ev, int op) {
  App& app = ev.app;
  double& f = app.registers.regF;
  if (op != code::LineReference) {
    f = ev.operand;  // the argument of a line function arrives in register f
    ev.operand = lineNumberOf(op);
  }
  if (std::fabs(f) < Floor) f = Floor;
  const double index = std::floor(ev.operand) - 1;
  if (index < FirstReachable || index > LastReachable) return true;  // just a number
  const int n = static_cast<int>(index);
  pollEvents(app);
  LineReferences& references = app.references;
  if (app.state.interrupted != 0) {
    ev.operand = 1;
    ev.flow = Flow::EndAfterStep;
  } else if (ev.operatorTop >= 3 && ev.operatorBelow(1) == code::Store) {
    storeIntoLine(ev, n);
  } else if (references.nestingDepth < NestingLimit) {
    app.events.f1Enabled = true;  // served at each line reference from here on
    app.events.f2Enabled = true;
    if (references.depthLine[static_cast<std::size_t>(references.nestingDepth)] == n) {
      // A restart counts for the progress redraw too, so that a loop that never reaches its end
      // still keeps the screen current.
      countReference(app);
      restart(ev);
      return false;
    }
    nestedEvaluation(ev, n);
  } else {
    loopLimitNotice(ev);
  }
  countReference(app);
  return true;
}

// Applies an operator that turns the operand into a new one and then leaves (a function, a sign,
// a comparison, a line, a power). Returns true when the operators below wait for the result.
bool applyWaitingOperator(Evaluation& ev, const Lookahead& ahead, int op, OperatorKind kind) {
  switch (kind) {
    case OperatorKind::Function:
      functionStep(ev, op);
      break;
    case OperatorKind::Negate:
      ev.operand = -ev.operand;
      break;
    case OperatorKind::Equal:
      if (std::fabs(ev.operand) < Floor) ev.operand = Floor;
      ev.operand = ev.operand == ev.topValue() ? -1 : 0;
      ev.topValue() = 1;  // the product marker below multiplies 1 by the comparison
      break;
    case OperatorKind::Less:
      ev.operand = ev.topValue() < ev.operand ? -1 : 0;
      ev.topValue() = 1;
      break;
    case OperatorKind::Line:
      if (!lineOperatorStep(ev, op)) return false;  // a self-reference restarted the scan
      break;
    case OperatorKind::Power:
      raiseTop(ev);
      ev.lowerValueTop();  // the power leaves the value stack and becomes the operand
      break;
    default:
      break;
  }
  // The applied operator leaves. At the bottom nothing is left to apply it to.
  if (!ev.popOperator()) return false;
  ev.scanPos = ahead.blanksEnd;
  // The result is the base of a following power (for a power, the base of the next one).
  if (ahead.character == code::Power) {
    pushProduct(ev);
    return false;
  }
  return true;
}

// The operators that wait for an operand are applied to it, innermost first, until one of them
// takes the operand into the value stack.
void dispatchPending(Evaluation& ev, const Lookahead& ahead) {
  for (;;) {
    const int op = ev.topOperator();
    const OperatorKind kind = kindOf(op);
    switch (kind) {
      case OperatorKind::Product:
        multiplyTop(ev);
        return;
      case OperatorKind::Divide:
        divideTop(ev);
        return;
      case OperatorKind::Push:
        pushProduct(ev);
        return;
      case OperatorKind::StoreAt:
        ev.app.registers.upperRegs[0] = ev.operand;
        ev.lowerOperatorTop();
        return;
      default:
        if (!applyWaitingOperator(ev, ahead, op, kind)) return;
    }
  }
}

}  // namespace

void applyPending(Evaluation& ev, const Lookahead& ahead) {
  // A power applies to this operand alone: it becomes a product of its own.
  if (ahead.character == code::Power && ev.topOperator() == code::ProductMark) {
    pushProduct(ev);
    return;
  }
  dispatchPending(ev, ahead);
}

void closeTerm(Evaluation& ev, int c) {
  closeTerm(ev, c, termRoleOf(ev.topOperator()));
}

namespace {

void closeTerm(Evaluation& ev, int c, TermRole top) {
  switch (top) {
    case TermRole::Start:
      // A sign at the start of a level opens a new running sum.
      if (ev.operatorTop < StackLimit) {
        ev.raiseBoth();
        ev.topValue() = 0;
      } else {
        ev.app.sound().beep();
      }
      break;
    case TermRole::Minus:
      c = c == code::Minus ? code::Plus : code::Minus;  // two signs in a row
      break;
    case TermRole::Product:
      if (const int below = ev.operatorBelow(1); below == code::Plus || below == code::Minus) {
        if (below == code::Plus) ev.topValue() = -ev.topValue();
        double& sum = ev.valueBelow(1);
        assignFinite(sum, sum - ev.topValue());
        if (std::fabs(sum) < Floor) sum = Floor;  // the sign of a vanishing sum is not kept
        ev.lowerBoth();
      }
      break;  // otherwise the product itself becomes the running sum
    default:
      break;  // c replaces the pending operator
  }
  ev.setTopOperator(c);
}

// ">" and a register: the running product (with the sign of its term) is stored, and no operand
// is applied.
void storeIntoRegister(Evaluation& ev, int c) {
  ev.popOperator();  // the ">"
  double v = ev.topValue();
  if (std::fabs(v) < Floor) v = Floor;  // a stored 0 reads as an unset register
  if (ev.operatorTop > 1 && ev.operatorBelow(1) == code::Minus) v = -v;  // the term's sign
  if (double* slot = registerSlot(ev.app, ev.x, ev.y, c)) *slot = v;
}

// Here rather than with the other register steps: it is the operand step of every register
// character, and the scan is flattened with it. The operand is what the register character
// reads when it names none (p, # and rd).
void registerAccess(Evaluation& ev, int c, const Lookahead& ahead) {
  if (ev.topOperator() == code::Store) {
    storeIntoRegister(ev, c);  // the running product goes on unchanged
    return;
  }
  if (double* slot = registerSlot(ev.app, ev.x, ev.y, c)) ev.operand = *slot;
  applyPending(ev, ahead);
}

}  // namespace

void closeBracket(Evaluation& ev, const Lookahead& ahead) {
  if (ev.operatorTop > 0) {
    closeTerm(ev, ev.current);
    if (ev.operatorBelow(1) == code::AssignMark) {
      ev.lowerOperatorTop();
      ev.setTopOperator(code::Store);
      const int letter = ev.operatorBelow(1);
      storeIntoRegister(ev, letter);
      ev.current = letter;
    }
    if (ev.operatorTop < 2) ev.operatorTop = 2;
    if (ahead.character == code::Power && ev.operatorBelow(2) == code::ProductMark) {
      // The bracket's value stays as a product of its own, its bracket code standing as the
      // marker, so that the following power applies to it alone.
      ev.lowerOperatorTop();
      return;
    }
    ev.lowerOperatorTop();
  }
  ev.operand = ev.topValue();
  if (ev.operatorTop > 0) {
    ev.lowerBoth();
  } else {
    ev.app.sound().beep();
  }
  dispatchPending(ev, ahead);
}

namespace {

void additiveStep(Evaluation& ev, int c) {
  const TermRole top = termRoleOf(ev.topOperator());
  if (top == TermRole::Sign) {
    if (c == code::Minus) ev.pushOperator(code::NegateMark);
    return;
  }
  if (top == TermRole::Negated) {
    if (c == code::Minus) ev.popOperator();  // two minus signs cancel
    return;
  }
  if (ev.valueTop > 0 && ev.termCount < INT16_MAX) ++ev.termCount;
  closeTerm(ev, c, top);
}

void closingBracketAction(Evaluation& ev, const Lookahead& ahead) {
  ev.restarted = false;
  closeBracket(ev, ahead);
  if (ev.restarted || !ev.pendingBracketAssign) return;
  ev.pendingBracketAssign = false;
  closeBracket(ev, ahead);  // the bracket also completes the assignment that began inside it
}

// A literal ended by "!" is replaced by its factorial (unchanged when there is none to take).
void numberFactorial(Evaluation& ev, const Token& token) {
  double value = token.value;
  double result = 0;
  double exponent = 0;
  factorial(ev.app, value, token.fraction ? 1 : 0, token.code, result, exponent);
  ev.operand = value;
}

void runLeadingSteps(Evaluation& ev, const Token& token) {
  for (int i = 0; i < token.leadingSteps; ++i) {
    const LeadingStep& step = token.leading[static_cast<std::size_t>(i)];
    if (step.action == Action::Push) {
      ev.pushOperator(step.code);
    } else {
      additiveStep(ev, step.code);
    }
  }
}

// The token stays where it is in its table while its action runs (nested evaluations read into
// tables of their own); only the show command reads the text anew, and nothing reads the token
// after it.
void runToken(Evaluation& ev, const Token& token) {
  if (token.leadingSteps != 0) runLeadingSteps(ev, token);
  ev.current = token.current;
  ev.scanPos = token.last;
  switch (token.action) {
    case Action::Skip:
      break;
    case Action::LabelReference:
      labelReference(ev);
      break;
    case Action::LineNumber:
      ev.operand = lineNumberOperand(ev.app);
      registerAccess(ev, '#', token.ahead);
      break;
    case Action::Factorial:
      postfixFactorial(ev);
      break;
    case Action::RegisterRead:
      registerAccess(ev, token.code, token.ahead);
      break;
    case Action::Assignment:
      assignment(ev, token.code);
      break;
    case Action::Number:
      ev.operand = token.value;
      applyPending(ev, token.ahead);
      break;
    case Action::NumberFactorial:
      numberFactorial(ev, token);
      applyPending(ev, token.ahead);
      break;
    case Action::Additive:
      additiveStep(ev, token.code);
      break;
    case Action::Pi:
      ev.operand = PiValue;
      registerAccess(ev, 'p', token.ahead);
      break;
    case Action::Random:
      ev.operand = randomOperand(ev.app);
      registerAccess(ev, 'r', token.ahead);
      break;
    case Action::Reset:
      resetAction(ev, token.code == '*');
      break;
    case Action::Reserved:
      reservedNotice(ev);
      break;
    case Action::Push:
      ev.pushOperator(token.code);
      break;
    case Action::ClosingBracket:
      closingBracketAction(ev, token.ahead);
      break;
    case Action::Show:
      showAction(ev);
      break;
    case Action::End:
      ev.flow = Flow::EndAfterStep;
      break;
    case Action::Mean:
      meanAction(ev);
      break;
    case Action::RunningTotal:
      ev.flow = Flow::RunningTotal;
      break;
    case Action::Error:
      ev.app.sound().beep();
      break;
    default:
      __builtin_unreachable();  // every action has its case: no range check before the jump
  }
}

// Runs the tokens from scanPos on until the text or the scan ends. An end after the current
// step leaves scanPos after it, as the end step's look-ahead expects.
void scan(Evaluation& ev) {
  TokenTable& tokens = ev.tokens;
  const int length = ev.length();  // the text changes only when the scan ends
  while (ev.scanPos <= length) {
    runToken(ev, tokens.at(ev.scanPos));
    if (ev.flow != Flow::Scanning) {
      if (ev.flow == Flow::EndAfterStep) ++ev.scanPos;
      return;
    }
    ++ev.scanPos;
  }
}

// Returns false when the closing of the final level restarted the scan (a self-reference in an
// unclosed bracket): the loop then goes on from the first character.
bool endOfEvaluation(Evaluation& ev) {
  closeTerm(ev, ev.current);
  ev.result = ev.valueStack[1];
  ev.restarted = false;
  closeBracket(ev);  // also completes a final assignment
  if (ev.restarted) return false;
  ev.lowerValueTop();
  if (ev.operatorTop != 1) ev.app.sound().beep();  // brackets or operators left open
  ev.app.registers.upperRegs[0] = ev.result;
  return true;
}

// The steps of this file are built into the run (flattened), so that a loop's pass runs them
// without calls.
[[gnu::flatten]] void run(Evaluation& ev) {
  for (;;) {
    scan(ev);
    if (ev.flow == Flow::Stopped || ev.flow == Flow::RunningTotal) break;
    if (endOfEvaluation(ev)) break;
    ev.flow = Flow::Scanning;
    ev.scanPos = 1;
  }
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
    run(ev);
    labelJump = labelJump || ev.labelJump;
    if (ev.flow != Flow::RunningTotal) break;
    // What stood before Σ is dropped; the rest of the line is added to register f.
    runningTotal = "f=f+" + source.substr(static_cast<std::size_t>(ev.scanPos));
    source = runningTotal;
    target = &runningTotal;
    if (returnsAtOnce(app)) break;
  }
  return labelJump ? Completion::LabelJump : Completion::Finished;
}

}  // namespace formulon::eval
