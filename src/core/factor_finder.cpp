#include "core/factor_finder.h"
namespace formulon {
Text factorCommand(App&) { return {}; }  // placeholder until built
}
