#pragma once

#include "platform/text.h"
#include "state/app.h"

namespace formulon::eval {

// The 1-based line number of the line labelled name, or 0 (a beep for an empty name).
double findLabel(App& app, const Text& name);

}  // namespace formulon::eval
