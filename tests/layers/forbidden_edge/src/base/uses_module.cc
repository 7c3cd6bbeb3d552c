// A base file that reaches up into the module host: the layer check must
// refuse this tree.
#include "module/module_state.h"
