#include "core/big_commands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "bignum/digits.h"
#include "bignum/engine.h"
#include "bignum/factorial.h"
#include "bignum/ln_exp.h"
#include "bignum/trig.h"
#include "core/factor_finder.h"
#include "eval/evaluator.h"
#include "screen/layout.h"
#include "screen/sheet_view.h"
#include "state/commands.h"

namespace formulon {

namespace {

constexpr std::string_view RunningText = "= ... ";
constexpr std::string_view NoLineAbove = "' No line above";
constexpr std::string_view HelpAnswer = "' Put operator to column one";
constexpr std::string_view HelpTitle = "' Supported  operators  are:";
// The letters that follow the "a" of the arc functions, as the list of operators shows them.
constexpr std::string_view ArcKinds = "sct";
constexpr int PiMinimum = 50;
constexpr int PiMaximum = 290;

// One Ctrl+Enter: the command line's index, its operator and its operand (the text from the
// second character on), raw and cleaned.
struct BigCommandLine {
  int line;
  char op;
  Text operand;
  Text normalised;
};

// The engine reads a number from its last minus sign on ("12-5" is -5). The functions get the
// operand in that form too, so that every command reads it alike.
Text engineReading(const Text& clean) {
  const std::size_t minus = clean.rfind('-');
  if (minus == Text::npos || minus == 0) return clean;
  return "-" + clean.substr(minus + 1);
}

// + - * / with the line above as the first operand; q and k use only the operand. On line 1
// there is no line above: the arithmetic operators then answer with a comment instead.
Text arithmetic(App& app, const BigCommandLine& command) {
  const bool rootOnly = command.op == 'q' || command.op == 'k';
  if (command.line == 0 && !rootOnly) return Text(NoLineAbove);
  const Text above = command.line > 0 ? app.sheet.line(command.line - 1) : Text();
  Text result;
  Text remainder;
  bignum::bigCalc(app.big, above, command.op, command.operand, ".", result, remainder);
  return "=" + result + remainder;
}

Text exponential(App& app, const BigCommandLine& command) {
  Text value = command.normalised;
  Text result;
  bignum::bigExp(app.big, value, result);
  return "= " + result;
}

Text logarithm(App& app, const BigCommandLine& command) {
  Text value = command.normalised;
  Text result;
  bignum::bigLn(app.big, value, result);
  return "= " + result;
}

Text trigonometry(App& app, const BigCommandLine& command) {
  Text result;
  bignum::bigTrig(app.big, command.normalised, command.op, result);
  return "= " + result;
}

// "as", "ac", "at": the second character selects the function. The cursor ends on the answer
// line's second column.
Text arc(App& app, const BigCommandLine& command) {
  const char kind = command.operand.empty() ? '\0' : command.operand[0];
  Text result;
  bignum::bigArc(app.big, kind, command.normalised, result);
  app.state.cursorColumn = 1;
  return "= " + result;
}

Text factorial(App& app, const BigCommandLine& command) {
  return "= " + bignum::bigFactorial(app.big, command.operand);
}

// As many characters of pi times the operand as the operand has, at least 50 and at most 290.
Text piTimes(App& app, const BigCommandLine& command) {
  const int n = std::clamp(static_cast<int>(command.normalised.size()), PiMinimum, PiMaximum);
  Text result;
  Text remainder;
  bignum::bigCalc(app.big, bignum::piText(n), '*', command.normalised, ".", result, remainder);
  result.resize(std::min(result.size(), static_cast<std::size_t>(n)));
  return result;
}

Text factors(App& app, const BigCommandLine&) {
  return factorCommand(app);
}

// The operators as the help lines list them, after a comment mark: "' + - * / q k ...".
Text operatorList() {
  Text list = "'";
  for (const BigOperator& entry : BigOperators) {
    if (entry.operation == BigOperation::Help) continue;
    if (entry.operation != BigOperation::Arc) {
      list += {' ', entry.first};
      continue;
    }
    for (const char kind : ArcKinds) list += {' ', entry.first, kind};
  }
  return list;
}

// Three more lines below the answer line list the operators.
Text help(App& app, const BigCommandLine& command) {
  for (int k = 0; k < 3; ++k) insertLine(app);
  app.sheet.line(command.line + 2) = HelpTitle;
  app.sheet.line(command.line + 3) = operatorList();
  app.sheet.line(command.line + 4).clear();
  return Text(HelpAnswer);
}

// The answer of each operation, in the order of BigOperation; the line fetch writes none.
using Answer = Text (*)(App&, const BigCommandLine&);
constexpr auto Answers = std::to_array<Answer>({
    arithmetic,
    trigonometry,
    arc,
    logarithm,
    exponential,
    piTimes,
    factors,
    factorial,
    help,
});
static_assert(Answers.size() == static_cast<std::size_t>(BigOperation::FetchLine));

// £: the answer line keeps a copy of the command line, whose formula (after the £) is evaluated;
// the command line then shows the text of the line with that number.
void fetchLine(App& app, const BigCommandLine& command) {
  app.sheet.line(command.line + 1) = app.sheet.line(command.line);
  Text formula = command.operand;
  double& value = app.sheet.value(command.line);
  eval::evaluateFormula(app, formula, value, app.registers.regX, app.registers.regY);
  const double index = std::nearbyint(value - 1);  // halves to the even one
  if (index >= 0 && index < Sheet::Slots) {
    app.sheet.line(command.line) = app.sheet.line(static_cast<int>(index));
  }
  screen::drawRegisterPanel(app);
}

}  // namespace

void bigNumberCommand(App& app, char op) {
  ProgramState& state = app.state;
  BigCommandLine command;
  command.line = state.currentLine;
  command.op = op;
  state.currentLine += 1;
  insertLine(app);
  app.sheet.line(state.currentLine) = RunningText;
  // The answer line takes the command line's place on the screen.
  if (state.editRow > 5) state.topLine += 1;
  screen::drawSheet(app);
  const Text& line = app.sheet.line(command.line);
  command.operand = line.empty() ? Text() : line.substr(1);
  command.normalised = engineReading(bignum::cleanNumber(app.big, command.operand));
  const BigOperation operation = bigOperatorOfCode(op).operation;
  if (operation == BigOperation::FetchLine) {
    fetchLine(app, command);
    return;
  }
  const Text answer = Answers[static_cast<std::size_t>(operation)](app, command);
  app.sound().tone(2400, 0.3);
  app.sheet.line(command.line + 1) = answer;
}

}  // namespace formulon
