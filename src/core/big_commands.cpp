#include "core/big_commands.h"
namespace formulon {
void bigNumberCommand(App&, char) {}  // placeholder until built
}
