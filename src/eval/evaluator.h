#pragma once

#include "core/program_state.h"
#include "platform/text.h"

namespace formulon::eval {

// Evaluates one formula text in a single left-to-right pass and leaves its value in result.
// text is passed by reference because the show command "?" rewrites it; x and y serve as the
// registers x and y during this evaluation (read and written). Register @ receives the result.
void evaluateFormula(App& app, Text& text, double& result, double& x, double& y);

}  // namespace formulon::eval
