/*
 * Appends pairs of component ID and creator function to a fixed table that lookups and listings
 * scan in insertion order, all under the module lock.
 */
#include "module/creator_table.h"

#include "module/module_state.h"

namespace orvak {
namespace {

struct CreatorEntry {
  uint32_t component_id;
  ComponentCreator creator;
};

// A fixed array: adding and finding never allocate.
CreatorEntry g_creators[kMaxCreators];
uint32_t g_creator_count = 0;

}  // namespace

void AddCreator(uint32_t component_id, ComponentCreator creator) {
  ModuleLockGuard guard;
  if (g_creator_count >= kMaxCreators || component_id == 0 || creator == nullptr) return;
  g_creators[g_creator_count++] = CreatorEntry{component_id, creator};
}

ComponentCreator FindCreator(uint32_t component_id) {
  ModuleLockGuard guard;
  for (uint32_t i = 0; i < g_creator_count; ++i) {
    // The first match wins, so a later duplicate ID is stored and listed but never returned here.
    if (g_creators[i].component_id == component_id) return g_creators[i].creator;
  }
  return nullptr;
}

uint32_t ListCreatorIds(uint32_t* ids, uint32_t count) {
  ModuleLockGuard guard;
  if (ids != nullptr) {
    for (uint32_t i = 0; i < g_creator_count && i < count; ++i) ids[i] = g_creators[i].component_id;
  }
  // The full count, even if fewer were written: with 3 entries and count 2, two IDs are stored and
  // 3 returned.
  return g_creator_count;
}

}  // namespace orvak
