#include "exports/creator_table.h"

#include "exports/builtin_creators.h"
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
bool g_seeded = false;

void AddLocked(uint32_t component_id, ComponentCreator creator) {
  if (g_creator_count >= kMaxCreators || component_id == 0 || creator == nullptr) return;
  g_creators[g_creator_count++] = CreatorEntry{component_id, creator};
}

// The built-in creators come first, whatever is added later. Called under
// the module lock by every function of the table.
void SeedBuiltinCreators() {
  if (g_seeded) return;
  g_seeded = true;
  for (size_t i = 0; i < kBuiltinCreatorCount; ++i) {
    AddLocked(kBuiltinCreators[i].component_id, kBuiltinCreators[i].creator);
  }
}

}  // namespace

void AddCreator(uint32_t component_id, ComponentCreator creator) {
  ModuleLockGuard guard;
  SeedBuiltinCreators();
  AddLocked(component_id, creator);
}

ComponentCreator FindCreator(uint32_t component_id) {
  ModuleLockGuard guard;
  SeedBuiltinCreators();
  for (uint32_t i = 0; i < g_creator_count; ++i) {
    if (g_creators[i].component_id == component_id) return g_creators[i].creator;
  }
  return nullptr;
}

uint32_t ListCreatorIds(uint32_t* ids, uint32_t count) {
  ModuleLockGuard guard;
  SeedBuiltinCreators();
  if (ids != nullptr) {
    for (uint32_t i = 0; i < g_creator_count && i < count; ++i) ids[i] = g_creators[i].component_id;
  }
  return g_creator_count;
}

}  // namespace orvak
