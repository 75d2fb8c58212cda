// The evaluator reaching up into the screen: the layer check must refuse it.
#include "eval/evaluator.h"
#include "screen/sheet_view.h"
