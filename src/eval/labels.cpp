#include "eval/labels.h"

#include <string_view>

namespace formulon::eval {

// A line carries the label name when name follows directly after its first ":" and no "'"
// comes before that ":". The line is read as if followed by blanks, so a name with trailing
// blanks matches a label at the end of a line.
double findLabel(App& app, const Text& name) {
  if (name.empty()) {
    evalEvent(app, EvalEventKind::LabelNotFound);
    return 0;
  }
  for (int i = 1; i <= app.state.lastLine && Sheet::holds(i); ++i) {
    const std::string_view text = app.sheet.line(i);
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) continue;
    if (text.substr(0, colon).find('\'') != std::string_view::npos) continue;
    const std::string_view after = text.substr(colon + 1);
    bool matches = true;
    for (std::size_t k = 0; k < name.size() && matches; ++k) {
      const char c = k < after.size() ? after[k] : ' ';
      matches = c == name[k];
    }
    if (matches) return i + 1;
  }
  return 0;
}

}  // namespace formulon::eval
