#include "core/find.h"
namespace formulon {
void findPrompt(App&) {}  // placeholder until built
void findNext(App&) {}
}
