// The INI store's 16-byte cipher key: a deployment setting.
//
// The build option ORVAK_INI_CIPHER_KEY holds the default (16 printable
// ASCII characters, checked when the build is configured); the key
// CipherKey of section [113] of the configuration (the chain that the
// module's registry path names) overrides it, by the rule of
// base/cipher_key_rule.h: a setting that is present but not exactly 16
// printable ASCII characters, or a configuration chain that cannot be
// resolved, leaves no usable key, and the store then refuses to encrypt and
// decrypt instead of falling back to the public default.
#ifndef ORVAK_COMPONENTS_INIFILE_CIPHER_KEY_H_
#define ORVAK_COMPONENTS_INIFILE_CIPHER_KEY_H_

#include <stdint.h>

#include "base/cipher_key_rule.h"
#include "base/limits.h"

namespace orvak {

struct CipherKeySetting {
  bool usable = false;
  uint8_t key[kCipherKeySize] = {};
  // The configuration file that was read ("" when it could not be
  // resolved), for the report of a malformed setting.
  char config_file[kMaxPathBuffer] = {};
};

// The key for a component created under registry_path (null or empty: the
// configuration beside the executable).
CipherKeySetting LoadCipherKey(const char* registry_path);

}  // namespace orvak

#endif  // ORVAK_COMPONENTS_INIFILE_CIPHER_KEY_H_
