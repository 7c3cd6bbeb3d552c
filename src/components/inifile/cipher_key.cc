#include "components/inifile/cipher_key.h"

#include <string.h>

#include "base/config_chain.h"
#include "platform/profile.h"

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

CipherKeySetting LoadCipherKey(const char* registry_path) {
  CipherKeySetting setting;
  if (!ResolveConfigFile(registry_path, setting.config_file, sizeof(setting.config_file))) {
    setting.config_file[0] = '\0';
    return setting;
  }
  // Room for more than a valid key, so that a longer one is not cut into a
  // valid one.
  char text[64] = {};
  bool found = false;
  platform::ReadProfileValue("113", "CipherKey", text, sizeof(text), setting.config_file, &found);
  if (!found) {
    UseKeyText(kDefaultCipherKey, setting);
  } else if (IsValidCipherKeyText(text)) {
    UseKeyText(text, setting);
  }
  return setting;
}

}  // namespace orvak
