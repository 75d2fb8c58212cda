// The evaluator reaching up into the main loop by a path relative to its own folder, which the
// compiler resolves beside the file, outside any include root: the layer check must refuse it.
#include "../core/main_loop.h"
