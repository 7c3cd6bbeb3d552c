// How long the module's writers wait for another process's lock: the
// configuration's [Writers] LockWaitMs. The components that write make the
// writers read it when one first finds a lock taken, under the registry
// path current then, so a changed setting takes effect for the next wait
// and a write whose lock is free reads no configuration.
//
// Thread safety: may be called from any thread.
#ifndef ORVAK_RUNTIME_LOCK_WAIT_SETTING_H_
#define ORVAK_RUNTIME_LOCK_WAIT_SETTING_H_

#include <stdint.h>

namespace orvak {

// The longest wait a configuration may ask for: an hour.
constexpr long kMaxLockWaitMs = 3600000;

// Reads LockWaitMs from the configuration that registry_path names into
// *wait_ms: the value when it is a whole number of milliseconds from 0 to
// kMaxLockWaitMs, the default (platform::kDefaultLockWaitMs) when it is
// missing or malformed, or when the configuration cannot be resolved.
// False for a present but malformed value, whose configuration file is
// then in config_file (at least 260 bytes).
bool ReadLockWaitSetting(const char* registry_path, int32_t* wait_ms, char* config_file);

// Makes the writers take their limit from ReadLockWaitSetting under the
// module's registry path whenever one finds a lock taken.
void UseConfiguredLockWait();

}  // namespace orvak

#endif  // ORVAK_RUNTIME_LOCK_WAIT_SETTING_H_
