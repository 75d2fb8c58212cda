#include <cmath>

#include "eval/evaluator.h"
#include "eval/labels.h"
#include "eval/machine.h"
#include "eval/number_text.h"
#include "eval/syntax.h"

namespace formulon::eval {

namespace {

// A notice written at a cursor position outside the sheet is dropped rather than written
// elsewhere; the text is copied first, as it may be the line it replaces.
void copyLine(App& app, int to, int from) {
  app.sheet.setLineIfHeld(to, Text(app.sheet.lineOrEmpty(from)));
}

// Undoes the nesting also when the evaluation unwinds (the memory-full recovery), so that the
// evaluations after it do not start deep down.
struct NestedLevel {
  explicit NestedLevel(App& appIn, int n) : app(appIn) {
    LineReferences& references = app.references;
    ++references.nestingDepth;
    references.depthLine[static_cast<std::size_t>(references.nestingDepth)] =
        static_cast<std::int16_t>(n);
  }
  ~NestedLevel() {
    --app.references.nestingDepth;
    app.events.f1Enabled = false;
    app.events.f2Enabled = false;
  }
  NestedLevel(const NestedLevel&) = delete;
  NestedLevel& operator=(const NestedLevel&) = delete;
  App& app;
};

enum class Terminator { EndOfText, InPlace, Consumed, LineNumber, Jump };

struct LabelName {
  Text name;
  Terminator terminator = Terminator::EndOfText;
  int character = code::None;  // the terminator left in place
};

bool staysInPlace(int c) {
  constexpr std::string_view InPlace = "+-/*)]}>|^;";
  return c == glyph::Pound || InPlace.find(static_cast<char>(c)) != std::string_view::npos;
}

// Gathers the name after the quote and leaves scanPos so that a terminator that stays in place
// is read next.
LabelName gatherLabel(Machine& m) {
  LabelName label;
  const int quote = m.scanPos;
  int position = quote + 1;
  while (m.peek(position - quote) == ' ') ++position;
  for (; position <= m.length(); ++position) {
    const auto c = static_cast<unsigned char>(m.peek(position - quote));
    const bool opening = c == '(' || c == '[' || c == '{';
    if (opening && position == quote + 1) continue;  // $(name ... : the bracket is skipped
    if (staysInPlace(c) || opening) {
      label.terminator = Terminator::InPlace;
      label.character = c;
      m.scanPos = position - 1;
      return label;
    }
    if (c == '"' || c == ' ' || c == '#' || c == ':') {
      label.terminator = c == '#'   ? Terminator::LineNumber
                         : c == ':' ? Terminator::Jump
                                    : Terminator::Consumed;
      m.scanPos = position;
      m.current = static_cast<std::int16_t>(c);
      return label;
    }
    label.name += static_cast<char>(c);
  }
  m.scanPos = m.length();
  return label;
}

}  // namespace

void storeIntoLine(Evaluation& ev, int n, double value) {
  App& app = ev.app;
  Text number = numberText(value);
  // The value stays a formula: 1.5E+020 is written 1.5*10^+020.
  if (const auto e = number.find('E'); e != Text::npos && e + 1 < 30) number.replace(e, 1, "*10^");
  // A line holds at most LineCapacity characters: a store that would pass it has no effect.
  Text& line = app.sheet.line(n);
  if (number.size() + 1 + line.size() <= LineCapacity) line = number + " " + line;
  if (n > app.state.lastLine) {
    app.sound().tone(400, 5);
    app.state.lastLine = static_cast<std::int16_t>(n);
    insertLine(app);  // the stored line moves down with the lines below the cursor
    app.sheet.setLineIfHeld(app.state.currentLine,
                            "< memory was expanded to line" + numberText(n + 2) + " >");
  }
}

void nestedEvaluation(Evaluation& ev, int n, double& operand) {
  App& app = ev.app;
  NestedLevel level(app, n);
  if (evaluateFormula(app, app.sheet.line(n), operand, ev.x, ev.y) == Completion::LabelJump) {
    ev.labelJump = true;
  }
  app.sheet.value(n) = operand;
}

void loopLimitNotice(Evaluation& ev, int column) {
  App& app = ev.app;
  insertLine(app);
  const int cursor = app.state.currentLine;
  copyLine(app, cursor, cursor + 1);
  // The notice names one level less than the limit.
  app.sheet.setLineIfHeld(
      cursor + 1, "'< Nested loop limit" + numberText(NestingLimit - 1) + " was exceeded >");
  ev.flow = Flow::EndAfterStep;
  evalEvent(app, EvalEventKind::LoopLimit, ev.source, column);
  app.state.interrupted = 1;  // every evaluation still running ends at its next line reference
}

void labelJump(Evaluation& ev, const Text& name) {
  // The main loop searches for the name; the result and register @ stay as they were.
  App& app = ev.app;
  app.state.findText = name;
  assignIfFits(app.state.currentLine, app.state.currentLine + 1);
  ev.labelJump = true;
}

double labelLineNumber(App& app, const Text& name) {
  const double line = name.empty() ? app.state.currentLine + 2 : findLabel(app, name);
  if (line == 0) evalEvent(app, EvalEventKind::LabelNotFound);
  return line;
}

Decided labelOutcome(Evaluation& ev, const Text& name, double operand) {
  App& app = ev.app;
  const double line = name.empty() ? 0 : findLabel(app, name);
  if (line <= 1 || line >= 2000 || app.references.nestingDepth >= NestingLimit - 1) {
    evalEvent(app, EvalEventKind::LabelNotFound);
    return {0, 0};
  }
  if (line <= LastLineFunctionLine) return {operand, static_cast<int>(line) - 1};
  return {line, LabelOutcomes - 1};
}

void labelReference(Machine& m) {
  const LabelName label = gatherLabel(m);
  if (label.terminator == Terminator::Jump) {
    m.emit({.code = OpCode::LabelJump, .index = m.compiler.name(label.name)});
    m.endScan(Flow::Stopped);
    return;
  }
  if (label.terminator == Terminator::LineNumber) {
    m.emit({.code = OpCode::LabelLineNumber, .index = m.compiler.name(label.name)});
    applyPending(m);
    return;
  }
  const bool semicolon = label.character == code::StoreAt;
  const int outcome =
      m.decide({.code = OpCode::FindLabel, .index = m.compiler.name(label.name)}, LabelOutcomes);
  if (outcome > 0 && outcome < LabelOutcomes - 1) {
    // The label stands for a function of the next operand, which goes to f.
    m.pushOperator(lineFunctionCode(outcome + 1));
    return;
  }
  // A line above 11 is evaluated at once, with f unchanged ($name;x) passes x in @ as £(L;x)
  // does); a label not found gives the operand 0.
  if (outcome == LabelOutcomes - 1) m.pushOperator(code::LineReference);
  if (semicolon) m.pushOperator(code::Bracket);
  applyPending(m);
}

void reservedNotice(App& app) {
  insertLine(app);
  insertLine(app);
  const int cursor = app.state.currentLine;
  copyLine(app, cursor, cursor + 2);
  app.sheet.setLineIfHeld(cursor + 1, Text("'< ") + static_cast<char>(glyph::Florin) +
                                          " is reserved for the inverse function >");
  app.sheet.setLineIfHeld(cursor + 2, "'<   coming to the next program version   >");
  evalEvent(app, EvalEventKind::ReservedFunction);
}

}  // namespace formulon::eval
