#pragma once

#include "state/app.h"

namespace formulon::screen {

// With free = 123 shows the memory-full screen whatever the free memory; otherwise tests first
// and shows it only when 6000 bytes or fewer are free. Returns with free = the free bytes.
void checkMemory(App& app, double& free);

}  // namespace formulon::screen
