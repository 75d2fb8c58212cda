#include "eval/evaluator.h"

#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "eval/machine.h"
#include "eval/program.h"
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
  for (int line = FirstLineFunctionLine; line <= LastLineFunctionLine; ++line)
    tables.kind[static_cast<unsigned>(lineFunctionCode(line))] = OperatorKind::Line;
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

// An op on the top value.
void emitOnTop(Machine& m, OpCode code) {
  m.emit({.code = code, .slot = m.valueSlot()});
}

void closeTerm(Machine& m, int c, TermRole top);

// The operand, held between EmptyValue and ValueCeiling, becomes the top value of a product.
void storeProduct(Machine& m) {
  emitOnTop(m, OpCode::StoreProduct);
  m.setTopOperator(code::ProductMark);
}

// The operand becomes a product of its own, above whatever stands on the stacks.
void pushProduct(Machine& m) {
  if (m.operatorTop < StackLimit) {
    m.raiseBoth();
  } else {
    m.beep(EvalEventKind::StackFull);  // the operand overwrites the top value and its marker
  }
  storeProduct(m);
}

void divideTop(Machine& m) {
  emitOnTop(m, OpCode::DivideTop);
  m.popOperator();
  storeProduct(m);
}

void raiseTop(Machine& m) {
  emitOnTop(m, OpCode::RaiseTop);
  m.popOperator();
  storeProduct(m);
}

// The line being evaluated at this depth refers to itself: its evaluation starts again, before
// the first character. Registers and lines changed during the pass keep their new values.
void restart(Machine& m) {
  m.scanPos = 0;
  m.valueTop = 0;
  m.operatorTop = 0;
  m.termCount = 1;
  m.restarted = true;
}

// The top operator is a line operator and its operand has arrived. What happens depends on the
// operand and on the sheet, so the running program decides: the scan goes on, or the value is
// stored into the line (when a ">" stands below the operator), or the line refers to itself and
// the scan restarts. Returns false when it restarted, so that the continuation is left at once.
bool lineOperatorStep(Machine& m, int op) {
  const bool storeForm = m.operatorTop >= 3 && m.operatorBelow(1) == code::Store;
  // The stored value carries the sign of its term, below the ">" that stays on top.
  const bool negate = storeForm && m.operatorBelow(3) == code::Minus;
  const int outcome = m.decide({.code = OpCode::LineStep,
                                .letter = static_cast<std::uint8_t>(op),
                                .flag = storeForm,
                                .negate = negate,
                                .slot = m.valueSlot(),
                                .index = -1},  // its branch, once compiled
                               2);
  if (outcome == 0) {
    m.mayEnd = true;  // F1 or the loop limit end the scan; a store or a restart never does
    return true;
  }
  if (storeForm) {
    m.lowerOperatorTop();  // the line operator leaves; ">" is on top
    return true;
  }
  restart(m);
  return false;
}

// Applies an operator that turns the operand into a new one and then leaves (a function, a sign,
// a comparison, a line, a power). Returns true when the operators below wait for the result.
bool applyWaitingOperator(Machine& m, const Lookahead& ahead, int op, OperatorKind kind) {
  switch (kind) {
    case OperatorKind::Function:
      functionStep(m, op);
      break;
    case OperatorKind::Negate:
      m.emit({.code = OpCode::Negate});
      break;
    case OperatorKind::Equal:
      emitOnTop(m, OpCode::Equal);  // the product marker below multiplies 1 by the comparison
      break;
    case OperatorKind::Less:
      emitOnTop(m, OpCode::Less);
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
        emitOnTop(m, OpCode::MultiplyTop);
        return;
      case OperatorKind::Divide:
        divideTop(m);
        return;
      case OperatorKind::Push:
        pushProduct(m);
        return;
      case OperatorKind::StoreAt:
        m.emit({.code = OpCode::StoreAt});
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
        emitOnTop(m, OpCode::SetZero);
      } else {
        m.beep(EvalEventKind::StackFull);
      }
      break;
    case TermRole::Minus:
      c = c == code::Minus ? code::Plus : code::Minus;  // two signs in a row
      break;
    case TermRole::Product:
      if (const int below = m.operatorBelow(1); below == code::Plus || below == code::Minus) {
        // The sign of a vanishing sum is not kept.
        m.emit({.code = OpCode::FoldTerm,
                .negate = below == code::Plus,
                .slot = m.valueSlot(),
                .other = m.valueSlot(1)});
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
  const std::optional<RegisterCell> cell = registerCell(m.app, c);
  if (!cell) return;  // no register: nothing is stored
  m.emit({.code = OpCode::StoreRegister,
          .negate = m.operatorTop > 1 && m.operatorBelow(1) == code::Minus,
          .slot = m.valueSlot(),
          .cell = *cell});
}

// The operand step of every register character. The operand is what the register character
// reads when it names none (p, # and rd).
void registerAccess(Machine& m, int c, const Lookahead& ahead) {
  if (m.topOperator() == code::Store) {
    storeIntoRegister(m, c);  // the running product goes on unchanged
    return;
  }
  if (const std::optional<RegisterCell> cell = registerCell(m.app, c)) {
    m.emit({.code = OpCode::LoadCell, .cell = *cell});
  }
  applyPending(m, ahead);
}

}  // namespace

void closeBracket(Machine& m, const Lookahead& ahead, Closer closer) {
  if (m.operatorTop > 0) {
    closeTerm(m, m.current);
    if (m.operatorBelow(1) == code::AssignMark) {
      m.lowerOperatorTop();
      m.setTopOperator(code::Store);
      const int letter = m.operatorBelow(1);
      storeIntoRegister(m, letter);
      m.current = static_cast<std::int16_t>(letter);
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
  emitOnTop(m, OpCode::LoadTop);
  if (m.operatorTop == 0) {
    m.beep(EvalEventKind::BracketUnopened);
  } else if (m.valueTop == 0 && closer == Closer::Bracket) {
    // A bracket whose level holds no value (one never opened, as in "a)"): there is nothing to
    // close, so the stacks stay as they are and no operand is applied.
    m.beep(EvalEventKind::BracketUnopened);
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
  if (m.valueTop > 0) ++m.termCount;
  closeTerm(m, c, top);
}

void closingBracketAction(Machine& m, const Lookahead& ahead) {
  closeBracket(m, ahead, Closer::Bracket);
  if (m.restarted || !m.pendingBracketAssign) return;
  m.pendingBracketAssign = false;
  // The bracket also completes the assignment that began inside it.
  closeBracket(m, ahead, Closer::LevelEnd);
}

void setOperand(Machine& m, double value) {
  m.emit({.code = OpCode::SetOperand, .value = value});
}

}  // namespace

void compileToken(Machine& m, const Token& token) {
  m.current = token.current;
  m.scanPos = token.last;
  switch (token.action) {
    case Action::Skip:
      break;
    case Action::LabelReference:
      labelReference(m);
      break;
    case Action::LineNumber:
      m.emit({.code = OpCode::LoadLineNumber});
      registerAccess(m, '#', token.ahead);
      break;
    case Action::Factorial:
      emitOnTop(m, OpCode::PostfixFactorial);
      break;
    case Action::RegisterRead:
      registerAccess(m, token.code, token.ahead);
      break;
    case Action::Assignment:
      assignment(m, token.code);
      break;
    case Action::Number:
      setOperand(m, token.value);
      applyPending(m, token.ahead);
      break;
    case Action::NumberFactorial:
      m.emit({.code = OpCode::LiteralFactorial,
              .flag = token.fraction,
              .slot = token.code,  // the base
              .value = token.value});
      applyPending(m, token.ahead);
      break;
    case Action::Additive:
      additiveStep(m, token.code);
      break;
    case Action::Pi:
      setOperand(m, PiValue);
      registerAccess(m, 'p', token.ahead);
      break;
    case Action::Random:
      m.emit({.code = OpCode::LoadRandom});
      registerAccess(m, 'r', token.ahead);
      break;
    case Action::Reset:
      m.emit({.code = OpCode::Reset, .flag = token.code == '*'});
      break;
    case Action::Reserved:
      m.emit({.code = OpCode::Reserved});
      break;
    case Action::Push:
      m.pushOperator(token.code);
      break;
    case Action::ClosingBracket:
      closingBracketAction(m, token.ahead);
      break;
    case Action::Show:
      showAction(m);
      break;
    case Action::End:
      m.endScan(Flow::EndAfterStep);
      break;
    case Action::Mean:
      meanAction(m);
      break;
    case Action::RunningTotal:
      m.endScan(Flow::RunningTotal);
      break;
    case Action::Error:
      m.beep(EvalEventKind::CharacterRefused);
      break;
  }
}

bool compileEnd(Machine& m) {
  closeTerm(m, m.current);
  m.emit({.code = OpCode::Result});
  closeBracket(m);  // also completes a final assignment
  if (m.restarted) return false;
  m.lowerValueTop();
  if (m.operatorTop != 1) {
    m.scanPos = m.length() + 1;  // brackets or operators left open: told at the end of the text
    m.beep(EvalEventKind::LeftOpen);
  }
  m.emit({.code = OpCode::ResultToAt});
  return true;
}

namespace {

// What one evaluation in progress reads: its own copy of the text, so that lines moving under it
// change nothing, and the program of that copy, kept while the next evaluation in this room reads
// the same text.
struct ReadingRoom {
  Text source;
  Program program;
  int extMode = -1;
  bool kept = false;  // the program belongs to source: an evaluation left it whole
};

// One room for each evaluation in progress (line references and the big-number functions nest
// them), kept in the App between evaluations.
struct ReadingRooms {
  std::vector<std::unique_ptr<ReadingRoom>> rooms;
  std::size_t inUse = 0;
};

// The room of an evaluation, given back when the evaluation ends or unwinds. An evaluation that
// unwinds (the memory-full recovery) may leave its program half compiled: it is not kept.
class RoomInUse {
 public:
  explicit RoomInUse(App& app) : rooms_(roomsOf(app)), exceptions_(std::uncaught_exceptions()) {
    if (rooms_.inUse == rooms_.rooms.size())
      rooms_.rooms.push_back(std::make_unique<ReadingRoom>());
    room_ = rooms_.rooms[rooms_.inUse++].get();
  }
  ~RoomInUse() {
    if (std::uncaught_exceptions() > exceptions_) room_->kept = false;
    --rooms_.inUse;
  }
  RoomInUse(const RoomInUse&) = delete;
  RoomInUse& operator=(const RoomInUse&) = delete;

  // The room reading text: its program is kept when it was compiled for the same text.
  ReadingRoom& reading(App& app, const Text& text) {
    ReadingRoom& room = *room_;
    const int extMode = app.state.extMode;
    if (!room.kept || room.extMode != extMode || room.source != text) {
      room.source = text;
      room.extMode = extMode;
      room.program.reset(app, room.source, extMode);
      room.kept = true;
    }
    return room;
  }

 private:
  static ReadingRooms& roomsOf(App& app) {
    if (!app.evaluatorRoom) app.evaluatorRoom = std::make_shared<ReadingRooms>();
    return *static_cast<ReadingRooms*>(app.evaluatorRoom.get());
  }

  ReadingRooms& rooms_;
  ReadingRoom* room_;
  int exceptions_;
};

// Evaluations end at once while interrupted, and beyond the nesting limit.
bool returnsAtOnce(const App& app) {
  return app.state.interrupted != 0 || app.references.nestingDepth > NestingLimit;
}

}  // namespace

Completion evaluateFormula(App& app, Text& text, double& result, double& x, double& y) {
  if (returnsAtOnce(app)) return Completion::Finished;
  RoomInUse inUse(app);
  ReadingRoom* room = &inUse.reading(app, text);
  Text runningTotal;
  Text* target = &text;
  bool labelJump = false;
  for (;;) {
    Evaluation ev(app, room->source, *target, result, x, y);
    int stop = 0;
    const Flow flow = room->program.run(ev, stop);
    labelJump = labelJump || ev.labelJump;
    if (flow != Flow::RunningTotal) break;
    // What stood before Σ is dropped; the rest of the line is added to register f.
    runningTotal = "f=f+" + room->source.substr(static_cast<std::size_t>(stop));
    target = &runningTotal;
    room = &inUse.reading(app, runningTotal);
    if (returnsAtOnce(app)) break;
  }
  return labelJump ? Completion::LabelJump : Completion::Finished;
}

}  // namespace formulon::eval
