// The factory's own settings in a configuration file that
// ResolveConfigFile (base/config_chain.h) gave: values are read with
// ReadTrimmedValue there; files are named relative to the configuration
// file's directory.
// Thread safety: re-entrant.
#ifndef ORVAK_FACTORY_FACTORY_CONFIG_H_
#define ORVAK_FACTORY_FACTORY_CONFIG_H_

#include <stdint.h>

#include "base/limits.h"

namespace orvak::fact {

// The file that section/key names: an absolute name as it is, a relative
// one joined to the configuration file's directory. False (out empty) when
// the value is missing or blank, or the path does not fit capacity.
bool ResolveConfiguredFile(const char* config_file, const char* section, const char* key, char* out,
                           int32_t capacity);

}  // namespace orvak::fact

#endif  // ORVAK_FACTORY_FACTORY_CONFIG_H_
