#include "runtime/service_cache.h"

#include <string.h>

#include <new>
#include <utility>

namespace orvak {

ServiceCache::ServiceCache() = default;

ServiceCache::~ServiceCache() { ReleaseAll(); }

IComponent* ServiceCache::GetService(uint32_t component_id, const char* registry_path) {
  auto cached = services_.find(component_id);
  if (cached != services_.end()) return cached->second->component();
  // Running out of memory for the holder or the map entry is a failure like
  // any other: nothing is cached, and a component already obtained is
  // released again by its holder.
  try {
    auto holder = std::make_unique<TOrvakPtr>(registry_path, component_id);
    IComponent* component = holder->component();
    if (component == nullptr) return nullptr;
    services_.emplace(component_id, std::move(holder));
    return component;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

IComponent* ServiceCache::CreateDetachedComponent(uint32_t component_id,
                                                  const char* registry_path) {
  TOrvakPtr holder(registry_path, component_id);
  return holder.Detach();
}

void ServiceCache::ReleaseComponent(IComponent* component) {
  for (auto entry = services_.begin(); entry != services_.end(); ++entry) {
    if (entry->second->component() == component) {
      // The holder gives the component up first, so that it is released
      // here once and not again when the holder ends.
      entry->second->Detach();
      services_.erase(entry);
      break;
    }
  }
  component->Release(0);
}

void ServiceCache::ReleaseAll() {
  // The cache is emptied before the first release, so that nothing a
  // release sets off can reach an entry that is being torn down.
  std::map<uint32_t, std::unique_ptr<TOrvakPtr>> services;
  services.swap(services_);
  for (auto& entry : services) entry.second.reset();
}

int32_t ServiceCache::AllocateMemory(void** out, int32_t size, int32_t zero_fill,
                                     uint32_t owner_id) {
  // A negative size would reach memset as an enormous count.
  if (out == nullptr || size < 0) return 0;
  IMemoryService* memory = nullptr;
  if (!GetMemoryService(&memory, nullptr)) return 0;
  void* block = memory->Allocate(owner_id, size);
  if (block == nullptr) return 0;
  if (zero_fill != 0) memset(block, 0, static_cast<size_t>(size));
  *out = block;
  return 1;
}

int32_t ServiceCache::FreeMemory(void* block) {
  IMemoryService* memory = nullptr;
  if (!GetMemoryService(&memory, nullptr)) return 0;
  return memory->Free(block);
}

}  // namespace orvak
