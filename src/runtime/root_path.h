// RootPath: the directory that relative file names of the components are
// resolved against.
//
// Each component class (113, 178, 183) keeps its own copy, looked up on its
// first use: the registry service's value "orvak_rootpath_data" under the key
// "orvak_rootpath", or else the host executable's directory (without a
// trailing separator). Once a copy holds a non-empty text it is kept while
// the module stays loaded; an empty one is looked up again on the next use.
//
// Thread safety: any thread may call these. The first fill of a class's copy
// runs once at a time, and no caller sees it half-written.
#ifndef ORVAK_RUNTIME_ROOT_PATH_H_
#define ORVAK_RUNTIME_ROOT_PATH_H_

#include <stdint.h>

namespace orvak {

// The root path of the component class component_id; never null. IDs
// other than 113, 178 and 183 share one further copy.
const char* GetRootPath(uint32_t component_id);

// The lookup behind GetRootPath, without any caching: writes the root path
// into out (kMaxPathBuffer bytes), empty when neither the registry value nor
// the executable's directory is known. The registry service obtained for it
// is released before the function returns.
void LookUpRootPath(char* out);

}  // namespace orvak

#endif  // ORVAK_RUNTIME_ROOT_PATH_H_
