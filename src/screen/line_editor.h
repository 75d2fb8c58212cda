#pragma once

#include "platform/text.h"
#include "state/app.h"
#include "state/commands.h"

namespace formulon::screen {

// The one-line editor: edits text in place on row from leftColumn, width characters visible,
// until a key needs the caller; returns the command that key stands for, with its code.
EditorExit editLine(App& app, int row, int leftColumn, int width, Text& text);

}  // namespace formulon::screen
