#include "runtime/lock_wait_setting.h"

#include <stdlib.h>
#include <string.h>

#include "base/config_chain.h"
#include "base/limits.h"
#include "platform/profile.h"
#include "platform/replace_file.h"

namespace orvak {
namespace {

// A whole number of milliseconds in range, digits only.
bool ParseWait(const char* text, long* wait_ms) {
  if (text[0] < '0' || text[0] > '9') return false;
  char* end = nullptr;
  *wait_ms = strtol(text, &end, 10);
  return *end == '\0' && *wait_ms <= kMaxLockWaitMs;
}

}  // namespace

bool ApplyLockWaitSetting(const char* registry_path, char* config_file) {
  config_file[0] = '\0';
  char resolved[kMaxPathBuffer] = {};
  if (!ResolveConfigFile(registry_path, resolved, kMaxPathBuffer)) {
    platform::SetLockWaitLimit(platform::kDefaultLockWaitMs);
    return true;
  }
  char text[32] = {};
  long wait_ms = 0;
  if (!ReadTrimmedValue(resolved, "Writers", "LockWaitMs", text, sizeof(text)) ||
      (text[0] != '\0' && !ParseWait(text, &wait_ms))) {
    platform::SetLockWaitLimit(platform::kDefaultLockWaitMs);
    memcpy(config_file, resolved, kMaxPathBuffer);
    return false;
  }
  platform::SetLockWaitLimit(text[0] == '\0' ? platform::kDefaultLockWaitMs
                                             : static_cast<int32_t>(wait_ms));
  return true;
}

}  // namespace orvak
