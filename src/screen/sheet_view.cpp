#include "screen/sheet_view.h"
namespace formulon::screen {
void drawSheet(App&) {}  // placeholder until built
}
