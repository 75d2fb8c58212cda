// The screen reaching across into the evaluator, a layer beside it: the layer check must refuse it.
#include "eval/number_text.h"
#include "state/app.h"
