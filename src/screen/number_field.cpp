#include "screen/number_field.h"
namespace formulon::screen {
Text numberField(double, int, int) { return Text(15, ' '); }  // placeholder until built
void writeNumberField(App&, double) {}
}
