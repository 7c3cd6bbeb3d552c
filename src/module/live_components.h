// The live component map: every component object this module created and
// has not yet destroyed, keyed by interface pointer (ascending address).
// Every function takes the module lock except LiveComponentCount.
#ifndef ORVAK_MODULE_LIVE_COMPONENTS_H_
#define ORVAK_MODULE_LIVE_COMPONENTS_H_

#include <stdint.h>

#include "orvak/component.h"

namespace orvak {

// Constructs the map; the module does this while it loads, so that the map
// outlives the process detach that reports from it.
void InitLiveComponents();

// Records a new component (replacing a record under the same pointer).
void AddLiveComponent(IComponent* component, uint32_t component_id, uint32_t creator_id);

// Called by Release after the object is destroyed; the pointer is only a
// key. Reports a pointer that is not in the map. When the map is then empty
// and may_request_unload is non-zero, asks the factory to unload the module.
void RemoveLiveComponent(IComponent* component, int32_t may_request_unload);

// Number of live components; read without the lock.
uint32_t LiveComponentCount();

// Releases every live component whose auto-release flag is set, holding the
// module lock for the whole run.
void ReleaseAutoReleaseComponents();

// Writes the leak report of the components still alive (nothing when none).
void ReportLeakedComponents();

}  // namespace orvak

#endif  // ORVAK_MODULE_LIVE_COMPONENTS_H_
