#include "factory/factory_config.h"

#include "base/bounded_string.h"

namespace orvak::fact {

bool ResolveConfiguredFile(const ConfigFile& config, const char* section, const char* key,
                           char* out, int32_t capacity) {
  if (out == nullptr || capacity <= 0) return false;
  out[0] = '\0';
  char name[kMaxPathBuffer] = {};
  if (!config.ReadTrimmedValue(section, key, name, sizeof(name)) || name[0] == '\0') {
    return false;
  }
  if (!IsRelativePath(name)) return CopyString(out, capacity, name) == 1;
  // Room for any directory and name of a path buffer each, so the join is
  // never cut here; whether it fits out is checked after.
  char joined[2 * kMaxPathBuffer] = {};
  JoinWithFileDirectory(config.path(), name, joined, sizeof(joined));
  return CopyString(out, capacity, joined) == 1;
}

}  // namespace orvak::fact
