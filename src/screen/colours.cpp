#include "screen/colours.h"
namespace formulon::screen {
void nextColourScheme(App&) {}  // placeholder until built
void showHelpPage(App&) {}
void waitForKey(App& app) { app.keyboard().waitKey(); }
bool serveEvents(App&) { return false; }
void applyPalette(App&) {}
}
