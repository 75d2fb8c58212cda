#pragma once

#include "platform/text.h"
#include "state/app.h"

namespace formulon::eval {

// How an evaluation ended. LabelJump: the formula (or a line it referred to) asked for a jump to
// a label; findText holds the label and currentLine has moved on by one, so that the search
// after Enter starts below the formula's line.
enum class Completion { Finished, LabelJump };

// Evaluates one formula text in a single left-to-right pass and leaves its value in result.
// text is passed by reference because the show command "?" rewrites it; x and y serve as the
// registers x and y during this evaluation (read and written). Register @ receives the result.
Completion evaluateFormula(App& app, Text& text, double& result, double& x, double& y);

}  // namespace formulon::eval
