#include "eval/tokens.h"

#include <algorithm>
#include <cmath>

#include "eval/evaluation.h"
#include "eval/syntax.h"
#include "state/function_names.h"

namespace formulon::eval {

namespace {

// A text read by 1-based positions; outside the text there is no character (-1).
class Reader {
 public:
  explicit Reader(const Text& text)
      : bytes_(reinterpret_cast<const unsigned char*>(text.data())),
        length_(static_cast<int>(text.size())) {}

  int length() const { return length_; }
  const unsigned char* bytes() const { return bytes_; }
  int at(int position) const {
    const auto index = static_cast<unsigned>(position - 1);
    return index < static_cast<unsigned>(length_) ? bytes_[index] : -1;
  }
  // The position of the last blank of the run after position, or position itself.
  int afterBlanks(int position) const {
    while (at(position + 1) == ' ') ++position;
    return position;
  }
  Lookahead lookaheadAfter(int position) const {
    Lookahead ahead;
    ahead.blanksEnd = afterBlanks(position);
    ahead.character = static_cast<std::int16_t>(at(ahead.blanksEnd + 1));
    return ahead;
  }

 private:
  const unsigned char* bytes_;
  int length_;
};

// The literal that starts at position from in the given base (after a base prefix, from may hold
// no digit at all: the number is then 0). Blanks inside are skipped, the first point counts, and
// a "!" ends the literal, which is then replaced by its factorial. The token ends on the
// literal's last character; the character after it counts as read (so does the "!").
void readLiteral(const Reader& reader, int from, int base, Token& token) {
  token.action = Action::Number;
  token.code = static_cast<std::uint8_t>(base);
  double value = 0;
  double scale = 1;
  bool point = false;
  const unsigned char* const first = reader.bytes() + from - 1;
  const unsigned char* const end = reader.bytes() + reader.length();
  const unsigned char* next = first;
  const unsigned char* read = end - 1;  // the last character looked at (the text is not empty)
  for (; next < end; ++next) {
    const unsigned char c = *next;
    int digit = c - '0';
    if (digit < 0 || digit > 9) {
      if (c == ' ') continue;
      if (c == '.' || c == ',') {
        point = true;
        continue;
      }
      if (c == '!') {
        token.action = Action::NumberFactorial;
        read = next++;
        break;
      }
      digit = digitValue(c, base);
      if (digit < 0) {
        read = next;
        break;
      }
    }
    // A digit that overflows the literal has no effect.
    if (point) {
      scale *= base;
      assignFinite(value, value + digit / scale);
    } else {
      assignFinite(value, value * base + digit);
    }
  }
  if (read >= first) token.current = foldCharacter(*read);
  token.value = value;
  token.fraction = point;
  token.last = from + static_cast<int>(next - first) - 1;
}

// The long names of the name extension stand for their letter; the characters after the letter
// are read with it.
void readPrefix(const Reader& reader, int position, int c, int extMode, Token& token) {
  token.action = Action::Push;
  if (c == '<' && position == 1) {
    token.action = Action::Skip;  // a shortcut line's marker, not a comparison
  } else if (c == '[' || c == '{') {
    token.code = '(';
  } else if (c == '=') {
    token.last = position + 1;  // the operator is written "==": its second character is not read
  } else if (extMode != 0) {
    // "pi" never comes here: the constant's own action skips its "i".
    for (const FunctionName& function : FunctionNames) {
      if (static_cast<unsigned char>(function.name.front()) != c) continue;
      int at = position;
      bool matches = true;
      for (const char expected : function.name.substr(1)) {
        matches = matches && reader.at(++at) == static_cast<unsigned char>(expected);
      }
      if (!matches) continue;
      token.last = at;
      token.code = static_cast<std::uint8_t>(function.op);
      return;
    }
  }
}

// Blanks and "*" in a row are skipped as one token; the last of them counts as read.
void readSkipped(const Reader& reader, int position, Token& token) {
  token.action = Action::Skip;
  for (int next = reader.at(position + 1); next == ' ' || next == '*';
       next = reader.at(position + 1)) {
    ++position;
    token.current = static_cast<std::uint8_t>(next);
  }
  token.last = position;
}

constexpr int baseOf(int prefix) {
  return prefix == 'h' ? 16 : prefix == 'o' ? 8 : 2;
}

// The operands and the closing bracket look at what follows them.
void readToken(const Reader& reader, int position, int extMode, Token& token) {
  const std::uint8_t c = foldCharacter(static_cast<std::uint8_t>(reader.at(position)));
  token.current = c;
  token.code = c;
  token.last = position;
  switch (classOf(c)) {
    case CharClass::Skip:
    case CharClass::Multiply:
      readSkipped(reader, position, token);
      return;
    case CharClass::LabelReference:
      token.action = Action::LabelReference;
      return;
    case CharClass::LineNumber:
      token.action = Action::LineNumber;
      break;
    case CharClass::Factorial:
      token.action = Action::Factorial;
      return;
    case CharClass::Register:
      token.last = reader.afterBlanks(position);
      token.action = reader.at(token.last + 1) == '=' && reader.at(token.last + 2) != '='
                         ? Action::Assignment
                         : Action::RegisterRead;
      break;
    case CharClass::Number:
      readLiteral(reader, position, 10, token);
      break;
    case CharClass::Additive:
      token.action = Action::Additive;
      return;
    case CharClass::Pi:
      token.action = Action::Pi;
      if (extMode == 1 && reader.at(position + 1) == 'i') ++token.last;
      break;
    case CharClass::BasePrefix:
      readLiteral(reader, position + 1, baseOf(c), token);
      break;
    case CharClass::Command:
      if (reader.at(position + 1) == 'd') {
        token.action = Action::Random;
        ++token.last;
        break;
      }
      token.action = Action::Reset;
      token.code = reader.at(position + 1) == '*' ? '*' : 0;
      return;
    case CharClass::Reserved:
      token.action = Action::Reserved;
      return;
    case CharClass::Prefix:
      readPrefix(reader, position, c, extMode, token);
      return;
    case CharClass::ClosingBracket:
      token.action = Action::ClosingBracket;
      break;
    case CharClass::Show:
      token.action = Action::Show;
      return;
    case CharClass::End:
      token.action = Action::End;
      return;
    case CharClass::Mean:
      token.action = Action::Mean;
      return;
    case CharClass::RunningTotal:
      token.action = Action::RunningTotal;
      return;
    case CharClass::Error:
      token.action = Action::Error;
      return;
  }
  token.ahead = reader.lookaheadAfter(token.last);
}

}  // namespace

Token readToken(const Text& text, int position, int extMode) {
  Token token;
  readToken(Reader(text), position, extMode, token);
  return token;
}

Lookahead lookaheadAfter(const Text& text, int position) {
  return Reader(text).lookaheadAfter(position);
}

}  // namespace formulon::eval
