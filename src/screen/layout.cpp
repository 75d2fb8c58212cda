#include "screen/layout.h"
namespace formulon::screen {
void rebuildScreen(App&) {}  // placeholder until built
void drawTitleAndHelp(App&) {}
void drawRegisterPanel(App&) {}
void drawStatusLine(App&) {}
}
