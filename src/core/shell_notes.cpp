/*
 * Builds the texts that tell the shell's user what went wrong in a line: an echo of the line, the
 * place and kind of an evaluation event, and the reason why input has no code page 437 form.
 * Echoed formulas and event characters share one escaping step, so a control character looks the
 * same in both. The functions keep no state, and the strings they return have no closing line
 * break.
 */
#include "core/shell_notes.h"

#include <array>
#include <cstdio>
#include <optional>

#include "platform/cp437.h"
#include "platform/printable.h"
#include "platform/utf8.h"

namespace formulon {

namespace {

constexpr std::size_t EchoLength = 80;

// A character of a formula as a note shows it.
std::string shownCharacter(std::uint8_t byte) {
  switch (byte) {
    case '\n':
      return "\\n";
    case '\t':
      return "\\t";
    case '\r':
      return "\\r";
    default:
      break;
  }
  if (byte < 0x20 || byte == 0x7F) {
    // Room for four characters and the closing zero: 0x1B becomes \x1b.
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
    return escaped;
  }
  const char c = static_cast<char>(byte);
  return platform::toUtf8(std::string_view(&c, 1));
}

// The words for each kind of event, with "%c" where the character at its place goes.
struct EventWords {
  EvalEventKind kind;
  std::string_view words;
};
constexpr auto EventTexts = std::to_array<EventWords>({
    {EvalEventKind::CharacterRefused, "'%c' cannot be used here"},
    {EvalEventKind::BracketUnopened, "'%c' closes no open bracket"},
    {EvalEventKind::LeftOpen, "a bracket or an operator is left open"},
    {EvalEventKind::StackFull,
     "'%c' goes beyond the 80 brackets and operators a formula holds open"},
    {EvalEventKind::LabelNotFound, "no line carries the label that ends here"},
    {EvalEventKind::ExponentLimited, "an exponent beyond -231..231 was held at the limit"},
    {EvalEventKind::NegativePower,
     "a negative number to a power that is not whole: the power of its magnitude, negated"},
    {EvalEventKind::FactorialLimited,
     "a factorial too large for a 64-bit value: its mantissa is given, the power of ten in f"},
    {EvalEventKind::NegativeArgument,
     "a negative argument was made positive, or one outside -1..1 gave 0 (the warning tune)"},
    {EvalEventKind::LoopLimit, "the nested loop limit was exceeded (the loop tune)"},
    {EvalEventKind::ReservedFunction, "'%c' is reserved for an inverse function"},
});

std::string eventWords(const EvalEvent& event) {
  for (const EventWords& entry : EventTexts) {
    if (entry.kind != event.kind) continue;
    std::string words(entry.words);
    // Only the first mark is replaced, so an entry can name one character; an entry without a mark
    // keeps its words unchanged.
    const std::size_t mark = words.find("%c");
    if (mark != std::string::npos) {
      words.replace(mark, 2, shownCharacter(static_cast<std::uint8_t>(event.character)));
    }
    return words;
  }
  // A kind missing from the table still gets a word after its place.
  return "beeped";
}

}  // namespace

std::string echoedText(const Text& cp437) {
  std::string shown;
  // The cut counts characters before escaping: 80 line breaks show as 160 characters and are not
  // marked as cut.
  const std::size_t kept = std::min(cp437.size(), EchoLength);
  for (std::size_t i = 0; i < kept; ++i)
    shown += shownCharacter(static_cast<std::uint8_t>(cp437[i]));
  if (kept < cp437.size()) {
    shown += "\u2026 (" + std::to_string(cp437.size()) + " characters)";
  }
  return shown;
}

std::string echoedInput(std::string_view utf8) {
  char32_t missing = 0;
  if (const std::optional<Text> text = platform::fromUtf8(utf8, missing)) return echoedText(*text);
  // Here the limit counts bytes, so the cut can fall inside a multi-byte character.
  return platform::printableText(utf8.substr(0, EchoLength)) +
         (utf8.size() > EchoLength ? "\u2026 (" + std::to_string(utf8.size()) + " bytes)" : "");
}

std::string eventNote(const EvalEvent& event, int own) {
  std::string place;
  if (event.line != EvalEvent::TopLevel && event.line != own) {
    place = "in line " + std::to_string(event.line + 1) + ", ";
  }
  place += event.character == EvalEvent::NoCharacter ? std::string("at the end")
                                                     : "column " + std::to_string(event.column);
  return place + ": " + eventWords(event);
}

std::string unreadableNote(std::string_view utf8) {
  int column = 1;
  for (std::size_t position = 0; position < utf8.size(); ++column) {
    const std::size_t start = position;
    const std::optional<char32_t> cp = platform::nextCodePoint(utf8, position);
    if (!cp) return "byte " + std::to_string(start + 1) + ": not UTF-8";
    char32_t missing = 0;
    // Converting each character alone finds the first that fails: in "a€" the second spans byte
    // offsets 1 to 3, while column, which counts code points, is 2.
    if (!platform::fromUtf8(utf8.substr(start, position - start), missing)) {
      return "column " + std::to_string(column) + ": " + platform::codePointName(*cp) +
             " has no code page 437 form";
    }
  }
  return "not UTF-8";
}

}  // namespace formulon
