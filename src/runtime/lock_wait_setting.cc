/*
 * Gives the writers their lock wait limit through a registered callback, which resolves the
 * configuration file and parses the value afresh on each call. The default is stored first, so a
 * failure at any step still leaves a usable limit.
 */
#include "runtime/lock_wait_setting.h"

#include <stdlib.h>
#include <string.h>

#include "base/config_chain.h"
#include "base/config_names.h"
#include "base/limits.h"
#include "platform/profile.h"
#include "platform/replace_file.h"
#include "runtime/component_base.h"

namespace orvak {
namespace {

// A whole number of milliseconds in range, digits only.
bool ParseWait(const char* text, long* wait_ms) {
  // strtol alone would skip leading spaces and take a sign; this refuses " 5", "-5" and empty
  // text.
  if (text[0] < '0' || text[0] > '9') return false;
  char* end = nullptr;
  *wait_ms = strtol(text, &end, 10);
  // On overflow strtol returns LONG_MAX, which is above the maximum, so errno needs no check;
  // "250ms" fails because end stops at 'm'.
  return *end == '\0' && *wait_ms <= kMaxLockWaitMs;
}

// The limit under the registry path current when a writer found its lock
// taken.
int32_t ConfiguredLockWait() {
  char registry_path[kMaxPathBuffer] = {};
  CopyRegistryPath(nullptr, registry_path, kMaxPathBuffer);
  int32_t wait_ms = platform::kDefaultLockWaitMs;
  char config_file[kMaxPathBuffer] = {};
  // The result can be ignored: a malformed value leaves the default in wait_ms.
  ReadLockWaitSetting(registry_path, &wait_ms, config_file);
  return wait_ms;
}

}  // namespace

bool ReadLockWaitSetting(const char* registry_path, int32_t* wait_ms, char* config_file) {
  config_file[0] = '\0';
  *wait_ms = platform::kDefaultLockWaitMs;
  char resolved[kMaxPathBuffer] = {};
  if (!ResolveConfigFile(registry_path, resolved, kMaxPathBuffer)) return true;
  char text[32] = {};
  long value = 0;
  if (!ReadTrimmedValue(resolved, config_names::kWritersSection, config_names::kLockWaitKey, text,
                        sizeof(text)) ||
      (text[0] != '\0' && !ParseWait(text, &value))) {
    memcpy(config_file, resolved, kMaxPathBuffer);
    return false;
  }
  if (text[0] != '\0') *wait_ms = static_cast<int32_t>(value);
  return true;
}

void UseConfiguredLockWait() { platform::SetLockWaitSource(&ConfiguredLockWait); }

}  // namespace orvak
