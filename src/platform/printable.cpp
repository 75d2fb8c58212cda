/*
 * Copies a text from front to back, one character or one bad byte at a time, and writes what a
 * terminal might act on or could not decode as hex escapes. characterLength() decides how much of
 * the front is a whole character.
 */
#include "platform/printable.h"

#include <cstdint>

#include "platform/utf8.h"

namespace formulon::platform {
namespace {

void appendEscaped(std::string& out, std::uint8_t byte) {
  static constexpr char Hex[] = "0123456789abcdef";
  out += "\\x";
  out += Hex[byte >> 4];
  out += Hex[byte & 15];
}

// The length of the well-formed UTF-8 character at the start of text, 0 when there is none.
std::size_t characterLength(std::string_view text) {
  const Utf8Lead shape = utf8Lead(static_cast<std::uint8_t>(text[0]));
  const auto length = static_cast<std::size_t>(shape.following) + 1;
  if (shape.following == 0 || text.size() < length) return 0;
  const auto second = static_cast<std::uint8_t>(text[1]);
  if (second < shape.secondLow || second > shape.secondHigh) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!isUtf8Continuation(static_cast<std::uint8_t>(text[i]))) return 0;
  }
  return length;
}

}  // namespace

std::string printableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<std::uint8_t>(text[0]);
    std::size_t length = 1;
    if (byte < 0x20 || byte == 0x7F) {
      appendEscaped(out, byte);
    } else if (byte < 0x80) {
      // A backslash is copied as it is, so a literal \x41 in the text looks just like an escape.
      out += text[0];
    } else if ((length = characterLength(text)) == 0) {
      // Only the first byte is given up and reading resumes at the next one; a length left at 0
      // would loop forever.
      length = 1;
      appendEscaped(out, byte);
    } else if (byte == 0xC2 && static_cast<std::uint8_t>(text[1]) < 0xA0) {
      appendEscaped(out, byte);  // U+0080..U+009F: the C1 controls
      appendEscaped(out, static_cast<std::uint8_t>(text[1]));
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return out;
}

}  // namespace formulon::platform
