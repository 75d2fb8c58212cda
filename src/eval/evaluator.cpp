#include "eval/evaluator.h"

#include <cmath>

#include "eval/evaluation.h"
#include "eval/functions.h"
#include "eval/syntax.h"

namespace formulon::eval {

namespace {

// How applyPending treats each operator code (codes are bytes; the marks are below 32).
enum class OperatorKind : std::uint8_t {
  Other,     // combine with it: a product, a division, a bracket, a sum, a placeholder ...
  Function,  // s c t q k l n e i g and the bar
  Negate,
  Equal,
  Less,
  Line,  // u w j d, 206-211 and £
  Power,
  StoreAt,
};

struct OperatorTables {
  std::array<OperatorKind, 256> kind{};
  std::array<bool, 256> takesSign{};  // a "+" or "-" after it is the sign of its operand
};

constexpr OperatorTables makeOperatorTables() {
  OperatorTables tables{};
  tables.kind.fill(OperatorKind::Other);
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
    tables.takesSign[static_cast<unsigned char>(c)] = true;
  }
  tables.takesSign[code::AssignMark] = true;
  return tables;
}

constexpr OperatorTables Operators = makeOperatorTables();

OperatorKind kindOf(int op) {
  return Operators.kind[static_cast<unsigned>(op) & 0xFF];
}

// Reads the literal that starts at position from (after a base prefix, from may hold no digit at
// all: the number is then 0). Blanks inside are skipped, the first point counts, and a "!" ends
// the literal and replaces it by its factorial. scanPos is left on the literal's last character.
double readNumber(Evaluation& ev, int from) {
  const int base = ev.numberBase;
  double value = 0;
  double scale = 1;
  bool point = false;
  int position = from;
  for (; position <= ev.length(); ++position) {
    const auto c = static_cast<unsigned char>(ev.source[static_cast<std::size_t>(position - 1)]);
    ev.current = foldCharacter(c);  // also the terminating character counts as read
    if (c == ' ') continue;
    if (c == '.' || c == ',') {
      point = true;
      continue;
    }
    if (c == '!') {
      double result = 0;
      double exponent = 0;
      factorial(ev.app, value, point ? 1 : 0, base, result, exponent);
      ++position;
      break;
    }
    const int digit = digitValue(c, base);
    if (digit < 0) break;
    if (point) {
      scale *= base;
      assignFinite(value, value + digit / scale);
    } else {
      assignFinite(value, value * base + digit);
    }
  }
  ev.scanPos = position - 1;
  ev.numberBase = 10;
  return value;
}

void numberAction(Evaluation& ev, int from) {
  ev.operand = readNumber(ev, from);
  applyPending(ev);
}

void basePrefixAction(Evaluation& ev, int c) {
  ev.numberBase = c == 'h' ? 16 : c == 'o' ? 8 : 2;
  numberAction(ev, ev.scanPos + 1);
}

void additiveStep(Evaluation& ev, int c) {
  const int top = ev.topOperator();
  if (Operators.takesSign[static_cast<unsigned>(top) & 0xFF]) {
    if (c == code::Minus) ev.pushOperator(code::NegateMark);
    return;
  }
  if (top == code::NegateMark) {
    if (c == code::Minus) ev.popOperator();  // two minus signs cancel
    return;
  }
  if (ev.valueTop > 0 && ev.termCount < INT16_MAX) ++ev.termCount;
  closeTerm(ev, c);
}

// The long names of the name extension stand for their letter; the characters after the letter
// are skipped whether or not the operator finds room on the stack.
int resolveLongName(Evaluation& ev, int c) {
  if (ev.app.state.extMode == 0) return c;
  for (const LongName& name : LongNames) {
    if (name.letter != c) continue;
    const auto at = static_cast<std::size_t>(ev.scanPos);
    if (ev.source.compare(at, name.rest.size(), name.rest) != 0) continue;
    ev.scanPos += static_cast<int>(name.rest.size());
    return name.code;
  }
  return c;
}

void prefixAction(Evaluation& ev, int c) {
  if (c == '<' && ev.scanPos == 1) return;  // a shortcut line's marker, not a comparison
  int op = c;
  if (c == '[' || c == '{') {
    op = code::Bracket;
  } else if (c == code::Equal) {
    ++ev.scanPos;  // the operator is written "==": its second character is not read
  } else {
    op = resolveLongName(ev, c);
  }
  ev.pushOperator(op);
}

void closingBracketAction(Evaluation& ev) {
  closeBracket(ev);
  if (ev.restarted || !ev.pendingBracketAssign) return;
  ev.pendingBracketAssign = false;
  closeBracket(ev);  // the bracket also completes the assignment that began inside it
}

void step(Evaluation& ev) {
  const auto raw = static_cast<unsigned char>(ev.source[static_cast<std::size_t>(ev.scanPos - 1)]);
  const std::uint8_t c = foldCharacter(raw);
  ev.current = c;
  ev.restarted = false;
  switch (classOf(c)) {
    case CharClass::Skip:
    case CharClass::Multiply:
      break;
    case CharClass::LabelReference:
      labelReference(ev);
      break;
    case CharClass::LineNumber:
      lineNumberAction(ev);
      break;
    case CharClass::Factorial:
      postfixFactorial(ev);
      break;
    case CharClass::Register:
      registerAction(ev, c);
      break;
    case CharClass::Number:
      numberAction(ev, ev.scanPos);
      break;
    case CharClass::Additive:
      additiveStep(ev, c);
      break;
    case CharClass::Pi:
      piAction(ev);
      break;
    case CharClass::BasePrefix:
      basePrefixAction(ev, c);
      break;
    case CharClass::Command:
      commandAction(ev);
      break;
    case CharClass::Reserved:
      reservedNotice(ev);
      break;
    case CharClass::Prefix:
      prefixAction(ev, c);
      break;
    case CharClass::ClosingBracket:
      closingBracketAction(ev);
      break;
    case CharClass::Show:
      showAction(ev);
      break;
    case CharClass::End:
      ev.flow = Flow::EndAfterStep;
      break;
    case CharClass::Mean:
      meanAction(ev);
      break;
    case CharClass::RunningTotal:
      ev.flow = Flow::RunningTotal;
      break;
    case CharClass::Error:
      ev.app.sound().beep();
      break;
  }
}

void scan(Evaluation& ev) {
  while (ev.flow == Flow::Scanning && ev.scanPos <= ev.length()) {
    step(ev);
    if (ev.flow == Flow::Stopped || ev.flow == Flow::RunningTotal) return;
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

void run(Evaluation& ev) {
  for (;;) {
    scan(ev);
    if (ev.flow == Flow::Stopped || ev.flow == Flow::RunningTotal) return;
    if (endOfEvaluation(ev)) return;
    ev.flow = Flow::Scanning;
    ev.scanPos = 1;
  }
}

}  // namespace

Completion evaluateFormula(App& app, Text& text, double& result, double& x, double& y) {
  Text source = text;
  Text runningTotal;
  Text* target = &text;
  bool labelJump = false;
  for (;;) {
    if (app.state.interrupted != 0 || app.references.nestingDepth > 100) break;
    Evaluation ev(app, source, *target, result, x, y);
    run(ev);
    labelJump = labelJump || ev.labelJump;
    if (ev.flow != Flow::RunningTotal) break;
    // What stood before Σ is dropped; the rest of the line is added to register f.
    runningTotal = "f=f+" + source.substr(static_cast<std::size_t>(ev.scanPos));
    source = runningTotal;
    target = &runningTotal;
  }
  return labelJump ? Completion::LabelJump : Completion::Finished;
}

void applyPending(Evaluation& ev) {
  // A power applies to this operand alone: it becomes a product of its own.
  if (ev.nextNonBlank() == code::Power && ev.topOperator() == code::ProductMark) {
    combine(ev, code::None);
    return;
  }
  dispatchPending(ev);
}

void dispatchPending(Evaluation& ev) {
  for (;;) {
    const int op = ev.topOperator();
    switch (kindOf(op)) {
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
        if (!lineOperatorStep(ev, op)) return;
        break;
      case OperatorKind::Power:
        combine(ev, code::Power);
        ev.lowerValueTop();  // the power leaves the value stack and becomes the operand
        break;
      case OperatorKind::StoreAt:
        ev.app.registers.upperRegs[0] = ev.operand;
        ev.lowerOperatorTop();
        return;
      case OperatorKind::Other:
        combine(ev, op);
        return;
    }
    // Continuation: the applied operator leaves. At the bottom nothing is left to apply it to.
    if (!ev.popOperator()) return;
    ev.skipBlanks();
    // The result is the base of a following power (for a power, the base of the next one).
    if (ev.peek(1) == code::Power) {
      combine(ev, code::None);
      return;
    }
  }
}

void combine(Evaluation& ev, int op) {
  double& operand = ev.operand;
  if (op == code::ProductMark) {
    assignFinite(operand, operand * ev.topValue());
  } else if (op == code::Divide) {
    if (operand == 0) {
      operand = Floor;
    } else if (std::fabs(operand) < Floor) {
      operand = std::copysign(Floor, operand);
    }
    assignFinite(operand, ev.topValue() / operand);
    ev.popOperator();
  } else if (op == code::Power) {
    operand = power(ev.app, ev.topValue(), operand);
    ev.popOperator();
  } else if (ev.operatorTop < StackLimit) {
    ev.raiseBoth();
  } else {
    ev.app.sound().beep();  // the operand overwrites the top value and its marker
  }
  if (std::fabs(operand) < Floor) operand = operand == 0 ? Floor : std::copysign(Floor, operand);
  if (std::fabs(operand) >= Ceiling) operand = std::copysign(ValueCeiling, operand);
  ev.topValue() = operand;
  ev.operatorStack[static_cast<std::size_t>(ev.operatorTop)] = code::ProductMark;
}

void closeTerm(Evaluation& ev, int c) {
  const int top = ev.topOperator();
  if (top == code::Empty || top == code::Bracket) {
    // A sign at the start of a level opens a new running sum.
    if (ev.operatorTop < StackLimit) {
      ev.raiseBoth();
      ev.topValue() = 0;
    } else {
      ev.app.sound().beep();
    }
    ev.setTopOperator(c);
  } else if (top == code::Minus) {
    ev.setTopOperator(c == code::Minus ? code::Plus : code::Minus);
  } else if (top == code::ProductMark) {
    const int below = ev.operatorBelow(1);
    if (below == code::Plus || below == code::Minus) {
      if (below == code::Plus) ev.topValue() = -ev.topValue();
      double& sum = ev.valueBelow(1);
      assignFinite(sum, sum - ev.topValue());
      if (std::fabs(sum) < Floor) sum = Floor;  // the sign of a vanishing sum is not kept
      ev.lowerBoth();
    }
    ev.setTopOperator(c);  // otherwise the product itself becomes the running sum
  } else {
    ev.setTopOperator(c);
  }
}

void closeBracket(Evaluation& ev) {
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
    if (ev.nextNonBlank() == code::Power && ev.operatorBelow(2) == code::ProductMark) {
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
  dispatchPending(ev);
}

}  // namespace formulon::eval
