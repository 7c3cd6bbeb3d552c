#include "components/inifile/cipher_key.h"

#include <string.h>

#include "base/bounded_string.h"
#include "base/config_chain.h"

#ifndef ORVAK_INI_CIPHER_KEY
#error "ORVAK_INI_CIPHER_KEY (the default cipher key) comes from the build"
#endif

namespace orvak {
namespace {

constexpr char kDefaultCipherKey[] = ORVAK_INI_CIPHER_KEY;
static_assert(sizeof(kDefaultCipherKey) == kCipherKeySize + 1,
              "ORVAK_INI_CIPHER_KEY holds 16 characters");

void UseKeyText(const char* text, CipherKeySetting& setting) {
  memcpy(setting.key, text, kCipherKeySize);
  setting.usable = true;
}

}  // namespace

int32_t IsValidCipherKeyText(const char* text) {
  if (text == nullptr || strlen(text) != kCipherKeySize) return 0;
  for (int32_t i = 0; i < kCipherKeySize; ++i) {
    if (text[i] < 0x20 || text[i] > 0x7E) return 0;
  }
  return 1;
}

// The configuration is read through its kept snapshots: while the files of
// the chain are unchanged, a read costs one look at each and parses
// nothing; a read after any change sees the new key.
CipherKeySetting LoadCipherKey(const char* registry_path) {
  CipherKeySetting setting;
  const Configuration config(registry_path);
  if (!config.resolved()) return setting;
  CopyString(setting.config_file, kMaxPathBuffer, config.path());
  // Room for more than a valid key, so that a longer one is not taken for
  // a valid one.
  char text[64] = {};
  bool found = false;
  const bool whole = config.file().ReadSetting("113", "CipherKey", text, sizeof(text), &found);
  if (!found) {
    UseKeyText(kDefaultCipherKey, setting);
  } else if (whole && IsValidCipherKeyText(text)) {
    UseKeyText(text, setting);
  }
  return setting;
}

}  // namespace orvak
