// How long the module's writers wait for another process's lock: the
// configuration's [Writers] LockWaitMs, applied to the whole process
// (platform::SetLockWaitLimit) by each component that writes, when it is
// created, as the other settings take effect for the next component.
//
// Thread safety: may be called from any thread.
#ifndef ORVAK_RUNTIME_LOCK_WAIT_SETTING_H_
#define ORVAK_RUNTIME_LOCK_WAIT_SETTING_H_

namespace orvak {

// The longest wait a configuration may ask for: an hour.
constexpr long kMaxLockWaitMs = 3600000;

// Reads LockWaitMs from the configuration that registry_path names and
// sets the limit: the value when it is a whole number of milliseconds from
// 0 to kMaxLockWaitMs, the default (platform::kDefaultLockWaitMs) when it
// is missing or malformed, or when the configuration cannot be resolved.
// False for a present but malformed value, whose configuration file is
// then in config_file (at least 260 bytes).
bool ApplyLockWaitSetting(const char* registry_path, char* config_file);

}  // namespace orvak

#endif  // ORVAK_RUNTIME_LOCK_WAIT_SETTING_H_
