#include "screen/line_editor.h"
namespace formulon::screen {
void editLine(App&, int, int, int, Text&, Text& exitKey) { exitKey = "D"; }  // placeholder until built
}
