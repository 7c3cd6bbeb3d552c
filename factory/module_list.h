// The component modules the factory loaded itself, the references it holds
// on them and their unload requests.
//
// The factory keeps one reference per module between calls. A creation
// through a module holds one more for the length of the call (Enter ...
// Leave), so that the module cannot be unloaded under the call, and a
// module with a call in flight is never an unload candidate.
//
// This class only keeps the books; loading and unloading happen outside
// its lock, in the caller, because both run module code (initialisers,
// detach handlers) that may call back into the factory.
//
// Thread safety: every member may be called from any thread.
#ifndef ORVAK_FACTORY_MODULE_LIST_H_
#define ORVAK_FACTORY_MODULE_LIST_H_

#include <stdint.h>

#include <mutex>
#include <string>
#include <vector>

#include "os/module_loader.h"

namespace orvak::fact {

struct LoadedModule {
  platform::ModuleHandle handle = nullptr;
  std::string path;
  // References the factory holds on the module.
  int32_t references = 0;
  // Creations running through the module now.
  int32_t calls_in_flight = 0;
  bool unload_requested = false;
};

class ModuleList {
 public:
  // Books the reference that loading handle (from path) just added and one
  // call in flight. False when the books could not be extended (the caller
  // then drops the reference and gives up).
  bool Enter(platform::ModuleHandle handle, const char* path);
  // Ends a call of Enter. True when the factory now holds a reference more
  // than it keeps, which the caller must drop (one UnloadModule).
  bool Leave(platform::ModuleHandle handle);

  // Records that handle asked to be unloaded. False when it is not a module
  // of this list (the request is then ignored: the factory unloads only
  // what it loaded).
  bool RequestUnload(platform::ModuleHandle handle);

  // Takes every module that asked to be unloaded and has no call in flight
  // out of the list, for the caller to ask and unload.
  std::vector<LoadedModule> TakeUnloadCandidates();
  // Puts back a candidate that is not ready to go. When the module was
  // loaded again meanwhile, the two records merge; returns the number of
  // references the caller must then drop.
  int32_t PutBack(const LoadedModule& module);

  // A copy of the books, for diagnostics and tests.
  std::vector<LoadedModule> Snapshot() const;

 private:
  LoadedModule* Find(platform::ModuleHandle handle);

  mutable std::mutex mutex_;
  std::vector<LoadedModule> modules_;
};

}  // namespace orvak::fact

#endif  // ORVAK_FACTORY_MODULE_LIST_H_
