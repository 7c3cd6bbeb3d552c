#include "module/live_components.h"

#include <inttypes.h>

#include <atomic>
#include <iterator>
#include <map>

#include "base/debug_print.h"
#include "module/factory_loader.h"
#include "module/module_state.h"

namespace orvak {
namespace {

struct LiveComponentRecord {
  uint32_t component_id;
  uint32_t creator_id;
  IComponent* pointer;
};

using LiveComponentMap = std::map<uintptr_t, LiveComponentRecord>;

// Constructed on first use, which the module's process attach makes happen
// early, so that the map outlives the detach that reports from it. Used
// under the module lock only.
LiveComponentMap& ConstructedLiveMap() {
  static LiveComponentMap map;
  return map;
}

LiveComponentMap& LiveMap() ORVAK_REQUIRES(kModuleLock) { return ConstructedLiveMap(); }

// The count, readable without the lock; written only under it.
std::atomic<uint32_t> g_live_count{0};

uintptr_t KeyOf(IComponent* component) { return reinterpret_cast<uintptr_t>(component); }

constexpr int kPointerDigits = static_cast<int>(2 * sizeof(uintptr_t));

// Asks the factory to unload this module. The factory component obtained
// here is never released, like the factory itself.
void RequestModuleUnload() {
  FactoryHolder holder;
  if (holder.component() != nullptr) holder.component()->RequestUnload(ModuleHandle());
}

constexpr char kSeparatorLine[] =
    "Orvak[Error]:=================================================================\n";

}  // namespace

void InitLiveComponents() { ConstructedLiveMap(); }

void AddLiveComponent(IComponent* component, uint32_t component_id, uint32_t creator_id) {
  ModuleLockGuard guard;
  LiveMap()[KeyOf(component)] = LiveComponentRecord{component_id, creator_id, component};
  g_live_count.store(static_cast<uint32_t>(LiveMap().size()), std::memory_order_release);
}

void RemoveLiveComponent(IComponent* component, int32_t may_request_unload) {
  ModuleLockGuard guard;
  LiveComponentMap& map = LiveMap();
  auto entry = map.find(KeyOf(component));
  if (entry != map.end()) {
    map.erase(entry);
    g_live_count.store(static_cast<uint32_t>(map.size()), std::memory_order_release);
  } else {
    DebugPrint("Orvak[Error]: To remove a component not exist\n");
    // "0x" once and every digit of the pointer, null included; %p would
    // add a prefix of its own on some platforms and print null as "(nil)".
    DebugPrint("Orvak[Error]: IComponent* = 0x%0*" PRIXPTR "\n", kPointerDigits, KeyOf(component));
  }
  // The request runs under the lock, so a concurrent creation cannot slip in
  // between the emptying and the request.
  if (map.empty() && may_request_unload != 0) RequestModuleUnload();
}

uint32_t LiveComponentCount() { return g_live_count.load(std::memory_order_acquire); }

void ReleaseAutoReleaseComponents() {
  ModuleLockGuard guard;
  LiveComponentMap& map = LiveMap();
  // A Release re-enters the lock to remove its component and may release
  // further components it held, so the position is looked up again after
  // each call; every restart follows a removal, so the loop ends.
  auto position = map.begin();
  while (position != map.end()) {
    const uintptr_t key = position->first;
    IComponent* component = position->second.pointer;
    if (component->GetAutoRelease() != 0) component->Release(0);
    position = map.find(key);
    position = position != map.end() ? std::next(position) : map.begin();
  }
}

void ReportLeakedComponents() {
  ModuleLockGuard guard;
  const LiveComponentMap& map = LiveMap();
  if (map.empty()) return;
  DebugPrint("%s", kSeparatorLine);
  DebugPrint("Orvak[Error]:Found leak Orvak components. Count:%d\n", static_cast<int>(map.size()));
  for (const auto& [key, record] : map) {
    // The pointer is printed at its full width: eight digits on a 32-bit
    // build, all of it on a 64-bit one.
    DebugPrint("Orvak[Error]:ComponentID:0x%08x CreatorID:0x%08x Pointer:0x%08" PRIxPTR "\n",
               record.component_id, record.creator_id, key);
  }
  DebugPrint("%s", kSeparatorLine);
}

}  // namespace orvak
