#include "runtime/root_path.h"

#include <atomic>
#include <mutex>

#include "base/bounded_string.h"
#include "base/config_chain.h"
#include "base/config_names.h"
#include "module/module_state.h"
#include "orvak/factory.h"
#include "orvak/ids.h"
#include "runtime/orvak_ptr.h"

namespace orvak {
namespace {

struct RootPathCache {
  std::mutex fill_lock;
  // Set once text holds a non-empty root path; text never changes after.
  std::atomic<bool> filled{false};
  char text[kMaxPathBuffer] = {};
};

RootPathCache g_ini_store_root;
RootPathCache g_file_system_root;
RootPathCache g_text_file_root;
RootPathCache g_other_root;

RootPathCache& CacheOf(uint32_t component_id) {
  switch (component_id) {
    case ID_INI_STORE:
      return g_ini_store_root;
    case ID_FILE_SYSTEM:
      return g_file_system_root;
    case ID_TEXT_FILE:
      return g_text_file_root;
    default:
      return g_other_root;
  }
}

// The registry value into out; false when the service, the key or the value
// cannot be had. The holder releases the service on every way out.
bool ReadRootPathValue(char* out) {
  TOrvakPtr holder(kRegistryService);
  IRegistryService* registry = holder.get<IRegistryService>();
  if (registry == nullptr) return false;
  uintptr_t key = 0;
  if (!registry->OpenKey(kRegistryRoot, config_names::kRootPathKey, 1, kRegistryRoot, &key))
    return false;
  uint32_t type = kRegistryText;
  int32_t size = kMaxPathBuffer;
  if (!registry->QueryValue(key, config_names::kRootPathValue, &type, out, &size)) return false;
  out[kMaxPathBuffer - 1] = '\0';
  return true;
}

}  // namespace

void LookUpRootPath(char* out) {
  if (ReadRootPathValue(out)) return;
  out[0] = '\0';
  CopyString(out, kMaxPathBuffer, ExecutableDirectory());
}

const char* GetRootPath(uint32_t component_id) {
  RootPathCache& cache = CacheOf(component_id);
  if (cache.filled.load(std::memory_order_acquire)) return cache.text;
  std::lock_guard<std::mutex> lock(cache.fill_lock);
  if (cache.filled.load(std::memory_order_relaxed)) return cache.text;
  LookUpRootPath(cache.text);
  // An empty root path is not kept: the next call looks it up again, and may
  // write the copy then, so this caller gets a text of its own.
  if (cache.text[0] == '\0') return "";
  cache.filled.store(true, std::memory_order_release);
  return cache.text;
}

}  // namespace orvak
