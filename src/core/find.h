#pragma once

#include "state/app.h"

namespace formulon {

// Alt+F: the prompt on row 25 in which findText is edited.
void findPrompt(App& app);
// Ctrl+L: moves the cursor to the next line containing findText, wrapping once to the top.
void findNext(App& app);

}  // namespace formulon
