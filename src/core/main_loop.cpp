#include "core/main_loop.h"
namespace formulon {
void mainLoop(App&) {}  // placeholder until built
}
