// The component classes this module offers: the composition root's table.
#ifndef ORVAK_EXPORTS_BUILTIN_CREATORS_H_
#define ORVAK_EXPORTS_BUILTIN_CREATORS_H_

#include <stddef.h>
#include <stdint.h>

#include "exports/creator_table.h"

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

#endif  // ORVAK_EXPORTS_BUILTIN_CREATORS_H_
