// The factory's own settings in a configuration file (a ConfigFile of
// base/config_chain.h, as a Configuration resolved it): files are named
// relative to the configuration file's directory.
// Thread safety: re-entrant.
#ifndef ORVAK_FACTORY_FACTORY_CONFIG_H_
#define ORVAK_FACTORY_FACTORY_CONFIG_H_

#include <stdint.h>

#include "base/config_chain.h"
#include "base/limits.h"

namespace orvak::fact {

// The file that section/key names: an absolute name as it is, a relative
// one joined to the configuration file's directory. False (out empty) when
// the value is missing or blank, or the path does not fit capacity.
bool ResolveConfiguredFile(const ConfigFile& config, const char* section, const char* key,
                           char* out, int32_t capacity);

}  // namespace orvak::fact

#endif  // ORVAK_FACTORY_FACTORY_CONFIG_H_
