#pragma once

#include "core/program_state.h"
#include "platform/text.h"

namespace formulon::screen {

// The one-line editor: edits text in place on row from leftColumn, width characters visible,
// until a key needs the caller; exitKey then holds the one-character exit code.
void editLine(App& app, int row, int leftColumn, int width, Text& text, Text& exitKey);

}  // namespace formulon::screen
