#include "eval/program.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "eval/functions.h"
#include "eval/machine.h"
#include "eval/tokens.h"

namespace formulon::eval {

namespace {

// A text with more tokens than this is compiled in parts, each when a run reaches it, so that
// what is compiled at once stays small however long the text.
constexpr int TokensAtOnce = 4096;
// Beyond this many ops the program starts anew (a long text, a loop that takes many paths).
constexpr std::size_t OpLimit = 1 << 16;

// What tells two block keys apart, mixed: the operator stack is read four entries at a time.
std::uint64_t hashOf(const BlockKey& key) {
  // Every field of the structure is read below: a field added to it must be added here too.
  static_assert(sizeof(Structure) == 176, "hashOf reads each field of Structure");
  const Structure& s = key.structure;
  std::uint64_t hash =
      (static_cast<std::uint64_t>(key.end) << 32) ^ static_cast<std::uint32_t>(key.scanPos) ^
      (static_cast<std::uint64_t>(static_cast<std::uint16_t>(s.operatorTop)) << 40) ^
      (static_cast<std::uint64_t>(static_cast<std::uint16_t>(s.valueTop)) << 48) ^
      (static_cast<std::uint64_t>(s.pendingBracketAssign) << 63);
  auto mix = [&hash](std::uint64_t value) { hash = (hash ^ value) * 0x9E3779B97F4A7C15ULL; };
  mix(static_cast<std::uint32_t>(s.termCount) |
      (static_cast<std::uint64_t>(static_cast<std::uint16_t>(s.current)) << 32));
  constexpr std::size_t Words = sizeof s.operatorStack / sizeof(std::uint64_t);
  for (std::size_t i = 0; i < Words; ++i) {
    std::uint64_t word = 0;
    std::memcpy(&word, &s.operatorStack[i * 4], sizeof word);
    mix(word);
  }
  for (std::size_t i = Words * 4; i < s.operatorStack.size(); ++i) {
    mix(static_cast<std::uint16_t>(s.operatorStack[i]));
  }
  return hash ^ (hash >> 29);
}

bool sameKey(const BlockKey& a, const BlockKey& b) {
  return a.end == b.end && a.scanPos == b.scanPos && a.structure == b.structure;
}

// The high 32 bits of a value's magnitude, its exponent and leading mantissa bits: their order is
// the magnitudes' order.
constexpr std::uint32_t highWordOfMagnitude(double value) {
  return static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(value) >> 32) & 0x7FFFFFFFu;
}

[[gnu::always_inline]] inline bool withinBounds(double value) {
  // A high word strictly between those of the bounds settles it without floating-point compares.
  constexpr std::uint32_t Low = highWordOfMagnitude(EmptyValue) + 1;
  constexpr std::uint32_t Span = highWordOfMagnitude(ValueCeiling) - Low;
  if (highWordOfMagnitude(value) - Low < Span) return true;
  const double magnitude = std::fabs(value);
  return magnitude >= EmptyValue && magnitude <= ValueCeiling;
}

// A finite value outside the bounds is moved to the nearest bound, keeping its sign.
[[gnu::always_inline]] inline void holdWithinBounds(double& value) {
  const double magnitude = std::fabs(value);
  if (magnitude < EmptyValue) value = value == 0 ? EmptyValue : std::copysign(EmptyValue, value);
  if (magnitude > ValueCeiling) value = std::copysign(ValueCeiling, value);
}

// The product mark on top stays. A product within the bounds is finite: one test serves both.
[[gnu::always_inline]] inline void multiplyTop(double& operand, double& top) {
  const double product = operand * top;
  if (withinBounds(product)) {
    operand = product;
  } else {
    assignFinite(operand, product);
    holdWithinBounds(operand);
  }
  top = operand;
}

// Division by 0 cannot fault: the divisor is held at EmptyValue, with its sign.
[[gnu::always_inline]] inline void divideTop(double& operand, double top) {
  if (operand == 0) {
    operand = EmptyValue;
  } else if (std::fabs(operand) < EmptyValue) {
    operand = std::copysign(EmptyValue, operand);
  }
  assignFinite(operand, top / operand);
}

// The product in slot joins the running sum below it.
[[gnu::always_inline]] inline void foldTerm(Evaluation& ev, const Op& op) {
  double& product = ev.value(op.slot);
  if (op.negate) product = -product;
  double& sum = ev.value(op.other);
  assignFinite(sum, sum - product);
  if (std::fabs(sum) < EmptyValue) sum = EmptyValue;  // the sign of a vanishing sum is not kept
}

// ">" and a register: a stored 0 reads as an unset register.
[[gnu::always_inline]] inline void storeRegister(Evaluation& ev, const Op& op) {
  double v = ev.value(op.slot);
  if (std::fabs(v) < EmptyValue) v = EmptyValue;
  if (op.negate) v = -v;
  ev.cell(op.cell) = v;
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

}  // namespace

// The outcome: 0 the scan goes on; 1 the value was stored into the line (the store form), or the
// line refers to itself and the scan restarts.
[[gnu::always_inline]] inline Decided Program::lineStep(Evaluation& ev, const Op& op,
                                                        double operand) {
  App& app = ev.app;
  double& f = app.registers.regF;
  if (op.letter != code::LineReference) {
    f = operand;  // the argument of a line function arrives in register f
    operand = lineNumberOf(op.letter);
  }
  if (std::fabs(f) < EmptyValue) f = EmptyValue;
  // The line number is the operand's whole part: outside 2..2000 it is just a number.
  if (!(operand >= FirstReachable + 1 && operand < LastReachable + 2)) return {operand, 0};
  const int n = static_cast<int>(operand) - 1;
  pollEvents(app);
  LineReferences& references = app.references;
  int outcome = 0;
  if (app.state.interrupted != 0) {
    operand = 1;
    ev.flow = Flow::EndAfterStep;
  } else if (op.flag) {
    const double v = ev.value(op.slot);
    storeIntoLine(ev, n, op.negate ? -v : v);
    operand = 1;  // the product marker multiplies the stored value by 1
    outcome = 1;
  } else if (references.nestingDepth < NestingLimit) {
    app.events.f1Enabled = true;  // served at each line reference from here on
    app.events.f2Enabled = true;
    if (references.depthLine[static_cast<std::size_t>(references.nestingDepth)] == n) {
      // A restart counts for the progress redraw too, so that a loop that never reaches its end
      // still keeps the screen current.
      countReference(app);
      return {operand, 1};
    }
    nestedEvaluation(ev, n, operand);
  } else {
    loopLimitNotice(ev, op.column);
  }
  countReference(app);
  return {operand, outcome};
}

void Program::reset(App& app, Text& source, int extMode) {
  app_ = &app;
  source_ = &source;
  extMode_ = extMode;
  clear();
}

void Program::clear() {
  ops_.clear();
  links_.clear();
  branches_.clear();
  names_.clear();
  startLink_ = linkTo({.end = source_->empty()});
}

void Program::makeRoom() {
  if (ops_.size() > OpLimit) clear();
}

std::int32_t Program::linkTo(const BlockKey& key) {
  // Links are few (the start, the end steps, the restarts): a search by the hash serves.
  const std::uint64_t hash = hashOf(key);
  for (std::size_t i = 0; i < links_.size(); ++i) {
    if (links_[i].hash == hash && sameKey(links_[i].key, key)) return static_cast<std::int32_t>(i);
  }
  links_.push_back({key, hash, -1});
  return static_cast<std::int32_t>(links_.size() - 1);
}

std::int32_t Program::entry(std::int32_t link) {
  const auto index = static_cast<std::size_t>(link);
  if (links_[index].op < 0) {
    // Set first: the block may lead back to its own start (a loop's pass).
    links_[index].op = static_cast<std::int32_t>(ops_.size());
    joined_ = ops_.size();
    compile(links_[index].key, {});
  }
  return links_[index].op;
}

std::int32_t Program::follow(std::int32_t pc) {
  const Op& op = ops_[static_cast<std::size_t>(pc)];
  if (op.target >= 0) return op.target;
  std::int32_t link = op.index;
  if (ops_.size() > OpLimit) {
    const BlockKey key = links_[static_cast<std::size_t>(link)].key;
    clear();
    return entry(linkTo(key));
  }
  const std::int32_t target = entry(link);
  ops_[static_cast<std::size_t>(pc)].target = target;
  return target;
}

std::int32_t Program::branch(std::int32_t pc, int outcome) {
  const auto index =
      static_cast<std::size_t>(ops_[static_cast<std::size_t>(pc)].target + outcome - 1);
  if (branches_[index].op >= 0) return branches_[index].op;
  Branch path = branches_[index];
  if (ops_.size() > OpLimit) {
    clear();  // the branch is compiled on its own and the run goes on there
    return compile(path.token, path.outcomes);
  }
  const std::int32_t op = compile(path.token, path.outcomes);
  branches_[index].op = op;
  Op& decision = ops_[static_cast<std::size_t>(pc)];
  if (decision.code == OpCode::LineStep) {
    // Its only branch; a restart's branch is a jump alone, and leads where the jump leads.
    const Op& first = ops_[static_cast<std::size_t>(op)];
    decision.index = first.code == OpCode::Jump && first.target >= 0 ? first.target : op;
  }
  return op;
}

std::int32_t Program::endAfterShow(Evaluation& ev, std::int32_t pc) {
  if (!ev.sourceRewritten) return follow(pc);
  // The show command rewrote the text: the end step is compiled from the new one.
  ev.sourceRewritten = false;
  const BlockKey key =
      links_[static_cast<std::size_t>(ops_[static_cast<std::size_t>(pc)].index)].key;
  reset(*app_, *source_, extMode_);
  return entry(linkTo(key));
}

std::int32_t Program::compile(BlockKey token, std::vector<std::uint8_t> outcomes) {
  const auto first = static_cast<std::int32_t>(ops_.size());
  joined_ = ops_.size();
  Compiler compiler(*this, token, outcomes);
  Machine m(compiler, *app_, *source_, token.structure, token.scanPos);
  for (int tokens = 1;; ++tokens) {
    const Onward next = token.end ? compileEndStep(m) : compileTokenStep(m);
    assert(compiler.emitting());
    if (next == Onward::Done) break;
    token.end = next == Onward::EndStep;
    if (joins(m, token.end, tokens == TokensAtOnce)) break;
    m.restarted = false;
    m.mayEnd = false;
    compiler.startToken(token.end, m);
  }
  return first;
}

Program::Onward Program::compileTokenStep(Machine& m) {
  compileToken(m, readToken(*source_, m.scanPos, extMode_));
  ++m.scanPos;
  if (m.flow == Flow::Stopped || m.flow == Flow::RunningTotal) {
    // An end at once leaves the position on its step.
    m.emit({.code = OpCode::Stop,
            .letter = static_cast<std::uint8_t>(m.flow),
            .index = m.scanPos - 1});
    return Onward::Done;
  }
  const bool end = m.flow == Flow::EndAfterStep || m.scanPos > m.length();
  if (m.rewrites) {
    m.emit({.code = OpCode::EndAfterShow, .index = linkTo({true, m.scanPos, m})});
    return Onward::Done;
  }
  if (m.mayEnd && !end) {
    m.emit({.code = OpCode::EndIfEnded, .index = linkTo({true, m.scanPos, m})});
  }
  return end ? Onward::EndStep : Onward::Token;
}

Program::Onward Program::compileEndStep(Machine& m) {
  if (compileEnd(m)) {
    m.emit({.code = OpCode::Finish});
    return Onward::Done;
  }
  // Closing the final level restarted the scan: it goes on from the first character.
  m.emit({.code = OpCode::ResetFlow});
  m.flow = Flow::Scanning;
  m.scanPos = 1;
  return m.length() == 0 ? Onward::EndStep : Onward::Token;
}

bool Program::joins(Machine& m, bool end, bool partDone) {
  // A restart and an end step are reached from more than one place; a long text goes on in its
  // next part when a run gets there.
  if (!end && !m.restarted && !partDone) return false;
  const std::int32_t link = linkTo({end, m.scanPos, m});
  const std::int32_t at = links_[static_cast<std::size_t>(link)].op;
  if (at >= 0 || partDone) {
    m.emit({.code = OpCode::Jump, .index = link, .target = at});
    return true;
  }
  links_[static_cast<std::size_t>(link)].op = static_cast<std::int32_t>(ops_.size());
  joined_ = ops_.size();
  return false;
}

namespace {

// A step that takes the operand of the step before it runs with it as one, where the pair has a
// step of its own. Returns false when it has none.
bool joinSteps(Op& first, const Op& second) {
  if (first.code == OpCode::SetOperand &&
      (second.code == OpCode::Less || second.code == OpCode::Equal)) {
    first.code = second.code == OpCode::Less ? OpCode::LessConstant : OpCode::EqualConstant;
    first.slot = second.slot;
    return true;
  }
  const bool store = second.code == OpCode::StoreProduct;
  if (!store && second.code != OpCode::MultiplyTop) return false;
  switch (first.code) {
    case OpCode::SetOperand:
      if (store) {
        first.code = OpCode::PushConstant;
        if (!withinBounds(first.value)) holdWithinBounds(first.value);
      } else {
        first.code = OpCode::MultiplyConstant;
      }
      break;
    case OpCode::LoadCell:
      if (!store) return false;
      first.code = OpCode::PushCell;
      break;
    case OpCode::LoadTop:
      first.code = store ? OpCode::PushTop : OpCode::MultiplyByTop;
      first.other = first.slot;
      break;
    default:
      return false;
  }
  first.slot = second.slot;
  return true;
}

}  // namespace

void Compiler::emit(const Op& op) {
  if (!emitting()) return;
  std::vector<Op>& ops = program_.ops_;
  if (ops.size() > program_.joined_ && joinSteps(ops.back(), op)) return;
  ops.push_back(op);
}

int Compiler::decide(Op op, int count) {
  if (!emitting()) {
    // This decision was compiled with the path that led here: its outcome is given.
    const std::uint8_t outcome = given_[taken_.size()];
    taken_.push_back(outcome);
    return outcome;
  }
  op.target = static_cast<std::int32_t>(program_.branches_.size());
  for (int outcome = 1; outcome < count; ++outcome) {
    Program::Branch branch{.token = token_, .outcomes = taken_};
    branch.outcomes.push_back(static_cast<std::uint8_t>(outcome));
    program_.branches_.push_back(std::move(branch));
  }
  program_.ops_.push_back(op);
  taken_.push_back(0);
  return 0;
}

std::int32_t Compiler::name(const Text& text) {
  program_.names_.push_back(text);
  return static_cast<std::int32_t>(program_.names_.size() - 1);
}

void Compiler::startToken(bool end, const Machine& m) {
  token_.end = end;
  token_.scanPos = m.scanPos;
  token_.structure = m;
  given_.clear();
  taken_.clear();
}

// Each step ends in a jump of its own to the next step (threaded code), so that the processor
// predicts the steps of a loop's pass from the step before, not all from one place.
Flow Program::run(Evaluation& ev, int& stop) {
  App& app = *app_;
  makeRoom();
  double operand = 0;
  const Op* op = &ops_[static_cast<std::size_t>(entry(startLink_))];
  // In the order of OpCode.
  static constexpr void* Steps[] = {
      &&SetOperand,
      &&LoadCell,
      &&LoadTop,
      &&LoadLineNumber,
      &&LoadRandom,
      &&LiteralFactorial,
      &&StoreProduct,
      &&MultiplyTop,
      &&PushConstant,
      &&PushCell,
      &&PushTop,
      &&MultiplyConstant,
      &&MultiplyByTop,
      &&LessConstant,
      &&EqualConstant,
      &&DivideTop,
      &&RaiseTop,
      &&Negate,
      &&Equal,
      &&Less,
      &&Function,
      &&StoreAt,
      &&SetZero,
      &&FoldTerm,
      &&StoreRegister,
      &&Mean,
      &&PostfixFactorial,
      &&Result,
      &&ResultToAt,
      &&Beep,
      &&Reset,
      &&Reserved,
      &&LabelJump,
      &&LabelLineNumber,
      &&LineStep,
      &&FindLabel,
      &&Show,
      &&EndAfterShow,
      &&EndIfEnded,
      &&ResetFlow,
      &&Jump,
      &&Stop,
      &&Finish,
  };
  static_assert(std::size(Steps) == static_cast<std::size_t>(OpCode::Finish) + 1);
  // The op a step has compiled (a jump or a branch may have added to the program).
  auto at = [this](std::int32_t index) { return &ops_[static_cast<std::size_t>(index)]; };
  auto index = [this](const Op* step) { return static_cast<std::int32_t>(step - ops_.data()); };
#define FORMULON_GO goto* Steps[static_cast<std::size_t>(op->code)]
#define FORMULON_NEXT \
  ++op;               \
  FORMULON_GO
#define VALUE(slot) ev.value(slot)
  FORMULON_GO;
SetOperand:
  operand = op->value;
  FORMULON_NEXT;
LoadCell:
  operand = ev.cell(op->cell);
  FORMULON_NEXT;
LoadTop:
  operand = VALUE(op->slot);
  FORMULON_NEXT;
LoadLineNumber:
  operand = lineNumberOperand(app);
  FORMULON_NEXT;
LoadRandom:
  operand = randomOperand(app);
  FORMULON_NEXT;
LiteralFactorial:
  markEvalStep(app.evalEvents, ev.source, op->column);
  operand = literalFactorial(app, op->value, op->flag, op->slot);
  FORMULON_NEXT;
StoreProduct:
  if (!withinBounds(operand)) holdWithinBounds(operand);
  VALUE(op->slot) = operand;
  FORMULON_NEXT;
MultiplyTop:
  multiplyTop(operand, VALUE(op->slot));
  FORMULON_NEXT;
PushConstant:
  operand = op->value;
  VALUE(op->slot) = operand;
  FORMULON_NEXT;
PushCell:
  operand = ev.cell(op->cell);
  if (!withinBounds(operand)) holdWithinBounds(operand);
  VALUE(op->slot) = operand;
  FORMULON_NEXT;
PushTop:
  operand = VALUE(op->other);
  if (!withinBounds(operand)) holdWithinBounds(operand);
  VALUE(op->slot) = operand;
  FORMULON_NEXT;
MultiplyConstant:
  operand = op->value;
  multiplyTop(operand, VALUE(op->slot));
  FORMULON_NEXT;
MultiplyByTop:
  operand = VALUE(op->other);
  multiplyTop(operand, VALUE(op->slot));
  FORMULON_NEXT;
DivideTop:
  divideTop(operand, VALUE(op->slot));
  FORMULON_NEXT;
RaiseTop:
  markEvalStep(app.evalEvents, ev.source, op->column);
  operand = power(app, VALUE(op->slot), operand);
  FORMULON_NEXT;
Negate:
  operand = -operand;
  FORMULON_NEXT;
EqualConstant:
  operand = op->value;  // and on as Equal
Equal:
  if (std::fabs(operand) < EmptyValue) operand = EmptyValue;
  operand = operand == VALUE(op->slot) ? -1 : 0;
  VALUE(op->slot) = 1;  // the product marker below multiplies 1 by the comparison
  FORMULON_NEXT;
LessConstant:
  operand = op->value;  // and on as Less
Less:
  operand = VALUE(op->slot) < operand ? -1 : 0;
  VALUE(op->slot) = 1;
  FORMULON_NEXT;
Function:
  markEvalStep(app.evalEvents, ev.source, op->column);
  assignFinite(operand, functionValue(app, op->letter, op->flag, operand));
  FORMULON_NEXT;
StoreAt:
  app.registers.upperRegs[0] = operand;
  FORMULON_NEXT;
SetZero:
  VALUE(op->slot) = 0;
  FORMULON_NEXT;
FoldTerm:
  foldTerm(ev, *op);
  FORMULON_NEXT;
StoreRegister:
  storeRegister(ev, *op);
  FORMULON_NEXT;
Mean:
  VALUE(op->slot) /= op->value;
  FORMULON_NEXT;
PostfixFactorial:
  markEvalStep(app.evalEvents, ev.source, op->column);
  postfixFactorial(app, VALUE(op->slot));
  FORMULON_NEXT;
Result:
  ev.result = ev.value(1);
  FORMULON_NEXT;
ResultToAt:
  app.registers.upperRegs[0] = ev.result;
  FORMULON_NEXT;
Beep:
  // A character, bracket or operator the text could not use, at op->column.
  evalEvent(app, static_cast<EvalEventKind>(op->letter), ev.source, op->column);
  FORMULON_NEXT;
Reset:
  resetAction(ev, op->flag);
  FORMULON_NEXT;
Reserved:
  markEvalStep(app.evalEvents, ev.source, op->column);
  reservedNotice(app);
  FORMULON_NEXT;
LabelJump:
  labelJump(ev, names_[static_cast<std::size_t>(op->index)]);
  FORMULON_NEXT;
LabelLineNumber:
  markEvalStep(app.evalEvents, ev.source, op->column);
  operand = labelLineNumber(app, names_[static_cast<std::size_t>(op->index)]);
  FORMULON_NEXT;
LineStep : {
  const Decided decided = lineStep(ev, *op, operand);
  operand = decided.operand;
  if (decided.outcome == 0) {
    FORMULON_NEXT;
  }
  // Its one branch, once compiled, is where the op's index leads: a loop's restart.
  op = at(op->index >= 0 ? op->index : branch(index(op), decided.outcome));
  FORMULON_GO;
}
FindLabel : {
  markEvalStep(app.evalEvents, ev.source, op->column);
  const Decided decided = labelOutcome(ev, names_[static_cast<std::size_t>(op->index)], operand);
  operand = decided.operand;
  if (decided.outcome == 0) {
    FORMULON_NEXT;
  }
  op = at(branch(index(op), decided.outcome));
  FORMULON_GO;
}
Show:
  ev.sourceRewritten = rewriteWithShow(ev, op->index, static_cast<char>(op->letter));
  FORMULON_NEXT;
EndAfterShow:
  op = at(endAfterShow(ev, index(op)));
  FORMULON_GO;
EndIfEnded:
  if (ev.flow == Flow::Scanning) {
    FORMULON_NEXT;
  }
  op = at(follow(index(op)));
  FORMULON_GO;
ResetFlow:
  ev.flow = Flow::Scanning;
  FORMULON_NEXT;
Jump:
  op = at(op->target >= 0 ? op->target : follow(index(op)));
  FORMULON_GO;
Stop:
  stop = op->index;
  return static_cast<Flow>(op->letter);
Finish:
  return ev.flow;
#undef VALUE
#undef FORMULON_NEXT
#undef FORMULON_GO
}

}  // namespace formulon::eval
