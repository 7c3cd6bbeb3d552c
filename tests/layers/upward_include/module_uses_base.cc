// A file of the module layer that uses the layer below it: with the module
// layer's include view it compiles.
#include "base/limits.h"
#include "module/module_state.h"
