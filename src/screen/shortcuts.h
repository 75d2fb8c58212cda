#pragma once

#include <cstdint>

#include "core/program_state.h"
#include "platform/text.h"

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
// The 1-based line number of the line labelled name, or 0.
double findLabel(App& app, const Text& name);

// The letters of code page 437 that have two cases: A-Z and the capitals Ä Ö Ü É Ñ Å Ç with
// their small forms. Every other byte is its own upper and lower case.
std::uint8_t upperCase(std::uint8_t byte);
std::uint8_t lowerCase(std::uint8_t byte);

}  // namespace formulon::screen
