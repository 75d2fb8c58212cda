#pragma once

#include <string>
#include <string_view>

namespace formulon::platform {

// The bytes in base 64 (RFC 4648, with padding): letters, digits, "+", "/" and "=" only.
std::string base64Of(std::string_view bytes);

// The OSC 52 sequence that asks a terminal to put the UTF-8 text on the clipboard. The text goes
// in base 64, so that none of its bytes can end the sequence or start another.
std::string clipboardSequence(std::string_view utf8);

}  // namespace formulon::platform
