// The rule for the INI store's cipher key setting: [113] CipherKey of the
// configuration. Absent, the build's default key is used; present, it must
// be exactly 16 printable ASCII characters, else there is no key at all and
// the store refuses to encrypt and decrypt rather than fall back to the
// public default. A configuration chain that cannot be followed leaves no
// key either. The store applies the rule; a host explains it with the same
// reading.
#ifndef ORVAK_BASE_CIPHER_KEY_RULE_H_
#define ORVAK_BASE_CIPHER_KEY_RULE_H_

#include <stdint.h>

#include "base/limits.h"

namespace orvak {

constexpr int32_t kCipherKeySize = 16;

// 1 when text is exactly 16 printable ASCII characters (0x20-0x7E).
int32_t IsValidCipherKeyText(const char* text);

struct CipherKeyEntry {
  enum class State {
    kAbsent,      // no CipherKey: the build's default key
    kValid,       // text holds the key
    kMalformed,   // there, but not a valid key: no key
    kUnresolved,  // the configuration chain cannot be followed: no key
  };
  State state = State::kUnresolved;
  char text[kCipherKeySize + 1] = {};  // the key, when valid
  // A present value's length (-1 when it is longer than 1023 characters)
  // and whether all of it is printable ASCII.
  int32_t length = 0;
  bool printable = false;
  // The configuration file that was read ("" when unresolved).
  char config_file[kMaxPathBuffer] = {};
};

// [113] CipherKey of the configuration registry_path names (null or empty:
// the one beside the executable), as the files are now.
CipherKeyEntry ReadCipherKeyEntry(const char* registry_path);

}  // namespace orvak

#endif  // ORVAK_BASE_CIPHER_KEY_RULE_H_
