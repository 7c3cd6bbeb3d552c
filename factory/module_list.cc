/*
 * Keeps one record per module handle in a vector guarded by one mutex. Enter and Leave move the
 * reference and call counts together, and RequestUnload sets a flag. TakeUnloadCandidates moves
 * flagged idle records out to the caller, which hands back through PutBack those that must stay.
 */
#include "factory/module_list.h"

#include <algorithm>
#include <new>

namespace orvak::fact {

// The caller must hold mutex_, and the pointer is stale once modules_ grows or loses a record.
LoadedModule* ModuleList::Find(platform::ModuleHandle handle) {
  auto found = std::find_if(modules_.begin(), modules_.end(), [handle](const LoadedModule& module) {
    return module.handle == handle;
  });
  return found == modules_.end() ? nullptr : &*found;
}

bool ModuleList::Enter(platform::ModuleHandle handle, const char* path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (LoadedModule* module = Find(handle)) {
    module->references += 1;
    module->calls_in_flight += 1;
    return true;
  }
  // Copying the path or growing the vector may run out of memory; modules_ is then unchanged.
  try {
    LoadedModule module;
    module.handle = handle;
    module.path = path != nullptr ? path : "";
    module.references = 1;
    module.calls_in_flight = 1;
    modules_.push_back(std::move(module));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool ModuleList::Leave(platform::ModuleHandle handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  LoadedModule* module = Find(handle);
  if (module == nullptr || module->calls_in_flight == 0) return false;
  module->calls_in_flight -= 1;
  // Two overlapping Enters give 2 references and 2 calls. The first Leave returns true with 1 and
  // 1 left; the second returns false, ending at 1 reference and 0 calls.
  if (module->references <= 1) return false;
  module->references -= 1;
  return true;
}

bool ModuleList::RequestUnload(platform::ModuleHandle handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  LoadedModule* module = Find(handle);
  if (module == nullptr) return false;
  // The flag stays set while calls are in flight, so a later TakeUnloadCandidates picks the module
  // up.
  module->unload_requested = true;
  return true;
}

std::vector<LoadedModule> ModuleList::TakeUnloadCandidates() {
  std::vector<LoadedModule> candidates;
  std::lock_guard<std::mutex> lock(mutex_);
  auto is_candidate = [](const LoadedModule& module) {
    return module.unload_requested && module.calls_in_flight == 0;
  };
  // All copies are made before anything is erased, so running out of memory loses no record.
  try {
    for (const LoadedModule& module : modules_) {
      if (is_candidate(module)) candidates.push_back(module);
    }
  } catch (const std::bad_alloc&) {
    return {};
  }
  modules_.erase(std::remove_if(modules_.begin(), modules_.end(), is_candidate), modules_.end());
  return candidates;
}

int32_t ModuleList::PutBack(const LoadedModule& module) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (LoadedModule* current = Find(module.handle)) {
    // Loaded again while it was out: one record, keeping the request, and
    // every reference of the candidate beyond the kept one goes.
    current->unload_requested = true;
    return module.references;
  }
  try {
    modules_.push_back(module);
  } catch (const std::bad_alloc&) {
    // Without books the reference could never be dropped later; the module
    // stays loaded for the life of the process, which is safe.
    return 0;
  }
  return 0;
}

std::vector<LoadedModule> ModuleList::Snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return modules_;
}

}  // namespace orvak::fact
