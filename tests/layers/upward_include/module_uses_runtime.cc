// A file of the module layer that reaches up into the runtime: with the
// module layer's include view it must not compile.
#include "runtime/component_base.h"
