#include "eval/registers.h"

#include <cmath>
#include <cstdio>

#include "eval/evaluation.h"
#include "eval/number_text.h"
#include "eval/syntax.h"

namespace formulon::eval {

namespace {

// The bank index of each register character: @ 0, A-Z 1-26, Å 27, Ä 28, Ö 29, Ü 30, ë 31.
constexpr std::array<std::int8_t, 256> makeBankIndex() {
  std::array<std::int8_t, 256> index{};
  index.fill(-1);
  index['@'] = 0;
  for (int c = 'A'; c <= 'Z'; ++c)
    index[static_cast<unsigned>(c)] = static_cast<std::int8_t>(c - 64);
  index[glyph::RingA] = 27;
  index[glyph::UmlautA] = 28;
  index[glyph::UmlautO] = 29;
  index[glyph::UmlautU] = 30;
  index[glyph::UmlautE] = 31;
  return index;
}

constexpr std::array<std::int8_t, 256> BankIndex = makeBankIndex();

// Random numbers in [0, 1) from the top 53 bits, the same on every platform.
double randomFraction(App& app) {
  return static_cast<double>(app.random() >> 11) * 0x1.0p-53;
}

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

double* registerSlot(App& app, double& x, double& y, int c) {
  switch (c) {
    case 'x':
      return &x;
    case 'y':
      return &y;
    case 'z':
      return &app.registers.regZ;
    case 'f':
      return &app.registers.regF;
    default:
      break;
  }
  if (c < 0 || c > 255 || BankIndex[static_cast<unsigned>(c)] < 0) return nullptr;
  return &app.registers.upperRegs[static_cast<std::size_t>(BankIndex[static_cast<unsigned>(c)])];
}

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

void assignment(Evaluation& ev, int letter) {
  closeTerm(ev, letter);
  if (ev.operatorBelow(1) == code::Bracket) {
    ev.pendingBracketAssign = true;  // the closing bracket completes it
  } else {
    ev.restarted = false;
    closeBracket(ev);  // completes a previous assignment of this level
    if (ev.restarted) return;
  }
  ev.lowerValueTop();  // the value built before the assignment is dropped
  ++ev.scanPos;        // past the "="
  ev.pushOperator(letter);
  ev.pushOperator(code::AssignMark);
  ev.termCount = 1;
}

void storeIntoRegister(Evaluation& ev, int c) {
  ev.popOperator();  // the ">"
  double v = ev.topValue();
  if (std::fabs(v) < Floor) v = Floor;  // a stored 0 reads as an unset register
  if (ev.operatorTop > 1 && ev.operatorBelow(1) == code::Minus) v = -v;  // the term's sign
  if (double* slot = registerSlot(ev.app, ev.x, ev.y, c)) *slot = v;
}

void piAction(Evaluation& ev, const Lookahead& ahead) {
  ev.operand = 180 * DegToRad;  // 3.141592653589794, as the degree conversions see pi
  registerAccess(ev, 'p', ahead);
}

void lineNumberAction(Evaluation& ev, const Lookahead& ahead) {
  const LineReferences& references = ev.app.references;
  const int line = references.nestingDepth > 0
                       ? references.depthLine[static_cast<std::size_t>(references.nestingDepth)]
                       : ev.app.state.currentLine;
  ev.operand = 1 + line;
  registerAccess(ev, '#', ahead);
}

void randomAction(Evaluation& ev, const Lookahead& ahead) {
  ev.operand = randomFraction(ev.app);
  registerAccess(ev, 'r', ahead);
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

void meanAction(Evaluation& ev) {
  closeTerm(ev, '\\');
  ev.topValue() /= ev.termCount;
  ev.termCount = 1;
}

void showAction(Evaluation& ev) {
  const int after = ev.peek(1);
  closeTerm(ev, '?');
  const bool known = after == 'h' || after == 'o' || after == 'b' || after == 'g';
  const char notation = known ? static_cast<char>(after) : 'd';
  Text rewritten = ev.source.substr(0, static_cast<std::size_t>(ev.scanPos));
  rewritten += notation;
  rewritten += "'= ";
  rewritten += showText(ev.valueStack[1], notation);
  ev.flow = Flow::EndAfterStep;
  if (rewritten.size() > LineCapacity) return;  // too long for a line: the text stays
  ev.text = rewritten;
  ev.rewriteSource(std::move(rewritten));
}

}  // namespace formulon::eval
