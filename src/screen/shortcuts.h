#pragma once

#include <cstdint>

#include "platform/text.h"
#include "state/app.h"

namespace formulon::screen {

// Runs the shortcut picker; result receives the text to insert ("" on Esc,
// "<:No shortcuts found>" when the sheet has no shortcut line).
void pickShortcut(App& app, Text& result);
// Fills shortcutIndex with the shortcut lines; returns the index of the last entry, -1 if none.
int collectShortcuts(App& app);
// The label of entry k; sets shortcutInsert to that entry's insert text.
Text shortcutLabel(App& app, int k);
// A single-line frame around rows top..bottom, from column left to column right.
void drawBox(App& app, int top, int bottom, int left, int right);

}  // namespace formulon::screen
