#include "core/big_commands.h"
namespace formulon {
void bigNumberCommand(App&, char) {}  // placeholder until built
void wireBigNumberHooks(App&) {}
}
