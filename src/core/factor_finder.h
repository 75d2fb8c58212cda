#pragma once

#include "platform/text.h"
#include "state/app.h"

namespace formulon {

// The big-number command "f": one trial-division step on the command line above the cursor
// (lineText[currentLine - 1]); returns the answer text for the line at the cursor.
Text factorCommand(App& app);

}  // namespace formulon
