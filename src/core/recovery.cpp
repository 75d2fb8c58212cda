#include "core/recovery.h"
namespace formulon {
void memoryFullRecovery(App&) { throw MemoryFullRestart{}; }  // placeholder until built
}
