#include "screen/shortcuts.h"
namespace formulon::screen {
void pickShortcut(App&, Text& result) { result.clear(); }  // placeholder until built
int collectShortcuts(App&) { return -1; }
Text shortcutLabel(App&, int) { return {}; }
void drawBox(App&, int, int, int, int) {}
double findLabel(App&, const Text&) { return 0; }
}
