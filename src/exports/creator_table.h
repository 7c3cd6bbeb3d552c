// The creator table: which function constructs which component class.
// Fixed room for 512 entries; entries keep the order they were added in and
// are never removed. Every function takes the module lock.
#ifndef ORVAK_EXPORTS_CREATOR_TABLE_H_
#define ORVAK_EXPORTS_CREATOR_TABLE_H_

#include <stdint.h>

#include "orvak/component.h"

namespace orvak {

constexpr uint32_t kMaxCreators = 512;

// Constructs one component and returns its interface, or null.
using ComponentCreator = IComponent* (*)();

// Adds the pair; a 513th entry, ID 0 or a null creator is dropped silently.
void AddCreator(uint32_t component_id, ComponentCreator creator);
// The creator of the first entry with component_id, or null.
ComponentCreator FindCreator(uint32_t component_id);
// Writes the IDs of entries 0.. while below both the entry count and count;
// returns the entry count.
uint32_t ListCreatorIds(uint32_t* ids, uint32_t count);

}  // namespace orvak

#endif  // ORVAK_EXPORTS_CREATOR_TABLE_H_
