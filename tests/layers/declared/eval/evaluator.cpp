// The evaluator calling the screen through a declaration written by hand: no include names
// the screen, so only the link can refuse it.
#include "state/app.h"

namespace formulon::screen {
void drawSheet(App& app);
}

namespace formulon::eval {
void redrawBehindTheLayers(App& app) {
  screen::drawSheet(app);
}
}  // namespace formulon::eval
