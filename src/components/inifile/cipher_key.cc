/*
 * Picks the key in force from the configuration entry: an absent entry gives the build's default,
 * a valid one its own text, and any other state leaves usable false.
 */
#include "components/inifile/cipher_key.h"

#include <string.h>

#ifndef ORVAK_INI_CIPHER_KEY
#error "ORVAK_INI_CIPHER_KEY (the default cipher key) comes from the build"
#endif

namespace orvak {
namespace {

constexpr char kDefaultCipherKey[] = ORVAK_INI_CIPHER_KEY;
// The extra byte is the literal's terminator, which UseKeyText does not copy.
static_assert(sizeof(kDefaultCipherKey) == kCipherKeySize + 1,
              "ORVAK_INI_CIPHER_KEY holds 16 characters");

void UseKeyText(const char* text, CipherKeySetting& setting) {
  memcpy(setting.key, text, kCipherKeySize);
  setting.usable = true;
}

}  // namespace

CipherKeySetting LoadCipherKey(const char* registry_path) {
  CipherKeySetting setting;
  const CipherKeyEntry entry = ReadCipherKeyEntry(registry_path);
  memcpy(setting.config_file, entry.config_file, kMaxPathBuffer);
  if (entry.state == CipherKeyEntry::State::kAbsent) UseKeyText(kDefaultCipherKey, setting);
  if (entry.state == CipherKeyEntry::State::kValid) UseKeyText(entry.text, setting);
  return setting;
}

}  // namespace orvak
