#pragma once

#include "state/app.h"

namespace formulon::screen {

// Redraws both pages from scratch; ends with the work page cleared and its title and help lines.
void rebuildScreen(App& app);
// Title banner, the four help lines, the palette, and the derived resultColumn and editWidth.
void drawTitleAndHelp(App& app);
// The four-row panel of registers f, x, y, z.
void drawRegisterPanel(App& app);
void drawStatusLine(App& app);
// The tone of an end reached: the status line at the last line, Find wrapping to the top.
void endTone(App& app);

}  // namespace formulon::screen
