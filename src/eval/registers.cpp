#include "eval/registers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "eval/machine.h"
#include "eval/number_text.h"
#include "eval/syntax.h"

namespace formulon::eval {

namespace {

const char HexDigits[] = "0123456789ABCDEF";

// The digits of a in base 16, 8 or 2, with up to 50 fraction digits; nothing for a magnitude
// below about base^-4.5. Every step is exact, the bases being powers of two.
void appendBaseDigits(Text& out, double a, int base) {
  if (a == 0) return;
  const double top = std::nearbyint(std::log(a) / std::log(base) + 4);
  if (top < 0) return;
  bool started = false;
  for (int k = static_cast<int>(top); k >= 0; --k) {
    const double unit = std::pow(base, k);
    const double digit = std::floor(a / unit);
    if (digit > 0) started = true;
    if (!started) continue;
    a -= digit * unit;
    out += HexDigits[static_cast<int>(digit)];
  }
  if (a <= 0) return;
  out += '.';
  // The stop is tested after each digit, so a remainder already below 1e-13 still gives one.
  for (int i = 0; i < 50; ++i) {
    a *= base;
    const double digit = std::floor(a);
    a -= digit;
    out += HexDigits[static_cast<int>(digit)];
    if (a < 1e-13) break;
  }
}

// Degrees, minutes and seconds: 1.36753333 gives " 1°22'03.1200"". The seconds are not carried
// into the minutes, so 60.0000 can appear.
Text sexagesimalText(double v) {
  const double a = std::fabs(v);
  double degrees = std::trunc(a);
  const double minutes = (a - degrees) * 60;
  if (v < 0) degrees = -degrees;
  // A negative value below one degree keeps its sign, which the whole degrees 0 cannot show.
  Text out = v < 0 && degrees == 0 ? Text("-0") : numberText(degrees);
  const double wholeMinutes = std::trunc(minutes);
  const double seconds = (minutes - wholeMinutes) * 60 + 0.00005;
  const auto tenThousandths = static_cast<long>(std::floor(seconds * 10000));
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%c%02d'%02ld.%04ld\"", static_cast<char>(glyph::Degree),
                static_cast<int>(wholeMinutes), tenThousandths / 10000, tenThousandths % 10000);
  return out + buffer;
}

}  // namespace

Text showText(double v, int notation) {
  Text out(1, v < 0 ? '-' : ' ');
  switch (notation) {
    case 'h':
      appendBaseDigits(out, std::fabs(v), 16);
      return out;
    case 'o':
      appendBaseDigits(out, std::fabs(v), 8);
      return out;
    case 'b':
      appendBaseDigits(out, std::fabs(v), 2);
      return out;
    case 'g':
      return sexagesimalText(v);
    default:
      return numberText(v);
  }
}

std::optional<RegisterCell> registerCell(App& app, int c) {
  Registers& registers = app.registers;
  switch (c) {
    case 'x':
      return RegisterCell{};
    case 'y':
      return RegisterCell{.isY = true};
    case 'z':
      return RegisterCell{.fixed = &registers.regZ};
    case 'f':
      return RegisterCell{.fixed = &registers.regF};
    default:
      if (const int index = bankIndex(c); index >= 0) {
        return RegisterCell{.fixed = &registers.upperRegs[static_cast<std::size_t>(index)]};
      }
      return std::nullopt;
  }
}

void assignment(Machine& m, int letter) {
  closeTerm(m, letter);
  if (m.operatorBelow(1) == code::Bracket) {
    m.pendingBracketAssign = true;  // the closing bracket completes it
  } else {
    closeBracket(m);  // completes a previous assignment of this level
    if (m.restarted) return;
  }
  m.lowerValueTop();  // the value built before the assignment is dropped
  ++m.scanPos;        // past the "="
  m.pushOperator(letter);
  m.pushOperator(code::AssignMark);
  m.termCount = 1;
}

double lineNumberOperand(const App& app) {
  const LineReferences& references = app.references;
  const int line = references.nestingDepth > 0
                       ? references.depthLine[static_cast<std::size_t>(references.nestingDepth)]
                       : app.state.currentLine;
  return 1 + line;
}

// Random numbers in [0, 1) from the top 53 bits, the same on every platform.
double randomOperand(App& app) {
  return static_cast<double>(app.random() >> 11) * 0x1.0p-53;
}

void resetAction(Evaluation& ev, bool allRegisters) {
  Registers& registers = ev.app.registers;
  ev.x = EmptyValue;
  ev.y = EmptyValue;
  registers.regZ = EmptyValue;
  registers.regF = EmptyValue;
  // The "*" of "r*" is then read as the skipped multiplication sign.
  if (allRegisters) resetRegisters(ev.app);
}

void meanAction(Machine& m) {
  closeTerm(m, '\\');
  m.emit(
      {.code = OpCode::Mean,
       .slot = m.valueSlot(),
       .value = static_cast<double>(std::min(m.termCount, static_cast<std::int32_t>(INT16_MAX)))});
  m.termCount = 1;
}

void showAction(Machine& m) {
  const int after = m.peek(1);
  closeTerm(m, '?');
  const bool known = after == 'h' || after == 'o' || after == 'b' || after == 'g';
  m.emit({.code = OpCode::Show,
          .letter = static_cast<std::uint8_t>(known ? after : 'd'),
          .index = m.scanPos});
  m.rewrites = true;
  m.endScan(Flow::EndAfterStep);
}

bool rewriteWithShow(Evaluation& ev, int scanPos, char notation) {
  Text rewritten = ev.source.substr(0, static_cast<std::size_t>(scanPos));
  rewritten += notation;
  rewritten += "'= ";
  rewritten += showText(ev.valueStack[1], notation);
  if (rewritten.size() > LineCapacity) return false;  // too long for a line: the text stays
  ev.text = rewritten;
  ev.source = std::move(rewritten);
  return true;
}

}  // namespace formulon::eval
