// The evaluator reaching up into the screen through angle brackets: the layer check must refuse
// it, and the evaluator's include root holds no screen/ folder to find it in.
#include <screen/layout.h>
