#include "core/startup.h"
#include "core/main_loop.h"
namespace formulon {
void startUp(App& app, std::string_view) { mainLoop(app); }  // placeholder until built
}
