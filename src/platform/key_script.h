#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/headless.h"

namespace formulon::platform {

// Parses a key script (UTF-8): characters are typed as themselves (mapped to CP437), line breaks
// are ignored, names in angle brackets such as <Enter>, <C-Enter>, <F1>, <A-f>, <lt>, <x9C>
// and <now> are keys, and the text between <paste> and </paste>, line breaks included, arrives
// as a terminal's bracketed paste, all at once. On an unknown name returns false with error
// naming line and column.
bool parseKeyScript(std::string_view script, std::vector<ScriptKey>& keys, std::string& error);

}  // namespace formulon::platform
