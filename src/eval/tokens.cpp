#include "eval/tokens.h"

#include <algorithm>
#include <cmath>

#include "eval/syntax.h"

namespace formulon::eval {

namespace {

// A text read by 1-based positions; outside the text there is no character.
struct Reader {
  const Text& text;

  int length() const { return static_cast<int>(text.size()); }
  int at(int position) const {
    if (position < 1 || position > length()) return -1;
    return static_cast<unsigned char>(text[static_cast<std::size_t>(position - 1)]);
  }
  // The position of the last blank of the run after position, or position itself.
  int afterBlanks(int position) const {
    while (at(position + 1) == ' ') ++position;
    return position;
  }
};

// Assigns value only when it is finite: a digit that overflows the literal has no effect.
void assignFinite(double& target, double value) {
  if (std::isfinite(value)) target = value;
}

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
  int position = from;
  for (; position <= reader.length(); ++position) {
    const auto c = static_cast<std::uint8_t>(reader.at(position));
    token.current = foldCharacter(c);
    if (c == ' ') continue;
    if (c == '.' || c == ',') {
      point = true;
      continue;
    }
    if (c == '!') {
      token.action = Action::NumberFactorial;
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
  token.value = value;
  token.fraction = point;
  token.last = position - 1;
}

// The long names of the name extension stand for their letter; the characters after the letter
// are read with it.
void readPrefix(const Reader& reader, int position, int c, int extMode, Token& token) {
  token.action = Action::Push;
  token.code = static_cast<std::uint8_t>(c);
  if (c == '<' && position == 1) {
    token.action = Action::Skip;  // a shortcut line's marker, not a comparison
  } else if (c == '[' || c == '{') {
    token.code = '(';
  } else if (c == '=') {
    token.last = position + 1;  // the operator is written "==": its second character is not read
  } else if (extMode != 0) {
    for (const LongName& name : LongNames) {
      if (name.letter != c) continue;
      if (reader.text.compare(static_cast<std::size_t>(position), name.rest.size(), name.rest) !=
          0) {
        continue;
      }
      token.last = position + static_cast<int>(name.rest.size());
      token.code = name.code;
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

}  // namespace

Token readToken(const Text& text, int position, int extMode) {
  const Reader reader{text};
  const std::uint8_t c = foldCharacter(static_cast<std::uint8_t>(reader.at(position)));
  Token token;
  token.current = c;
  token.code = c;
  token.last = position;
  switch (classOf(c)) {
    case CharClass::Skip:
    case CharClass::Multiply:
      readSkipped(reader, position, token);
      break;
    case CharClass::LabelReference:
      token.action = Action::LabelReference;
      break;
    case CharClass::LineNumber:
      token.action = Action::LineNumber;
      break;
    case CharClass::Factorial:
      token.action = Action::Factorial;
      break;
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
      break;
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
      } else {
        token.action = Action::Reset;
        token.code = reader.at(position + 1) == '*' ? '*' : 0;
      }
      break;
    case CharClass::Reserved:
      token.action = Action::Reserved;
      break;
    case CharClass::Prefix:
      readPrefix(reader, position, c, extMode, token);
      break;
    case CharClass::ClosingBracket:
      token.action = Action::ClosingBracket;
      break;
    case CharClass::Show:
      token.action = Action::Show;
      break;
    case CharClass::End:
      token.action = Action::End;
      break;
    case CharClass::Mean:
      token.action = Action::Mean;
      break;
    case CharClass::RunningTotal:
      token.action = Action::RunningTotal;
      break;
    case CharClass::Error:
      token.action = Action::Error;
      break;
  }
  token.ahead = lookaheadAfter(text, token.last);
  return token;
}

Lookahead lookaheadAfter(const Text& text, int position) {
  const Reader reader{text};
  Lookahead ahead;
  ahead.blanksEnd = reader.afterBlanks(position);
  ahead.character = static_cast<std::int16_t>(reader.at(ahead.blanksEnd + 1));
  return ahead;
}

void TokenTable::restart(const Text& text, int extMode) {
  text_ = &text;
  extMode_ = extMode;
  if (tokens_.size() < text.size() + 1) tokens_.resize(text.size() + 1);
  if (++epoch_ == 0) {
    // After 2^32 readings the epochs start again; no token may pass for one of the new reading.
    std::fill(tokens_.begin(), tokens_.end(), Token{});
    epoch_ = 1;
  }
}

}  // namespace formulon::eval
