#include "screen/memory_check.h"
namespace formulon::screen {
void checkMemory(App& app, double& free) { free = static_cast<double>(freeTextMemory(app)); }  // placeholder until built
}
