// The component classes this module offers: the composition root's table.
#ifndef ORVAK_MODULE_BUILTIN_CREATORS_H_
#define ORVAK_MODULE_BUILTIN_CREATORS_H_

#include <stddef.h>
#include <stdint.h>

#include "module/creator_table.h"

namespace orvak {

struct BuiltinCreator {
  uint32_t component_id;
  ComponentCreator creator;
};

// The built-in creators in the order GetComponentIDs lists them. The creator
// table copies them in before its first use; nothing registers itself.
extern const BuiltinCreator kBuiltinCreators[];
extern const size_t kBuiltinCreatorCount;

}  // namespace orvak

#endif  // ORVAK_MODULE_BUILTIN_CREATORS_H_
