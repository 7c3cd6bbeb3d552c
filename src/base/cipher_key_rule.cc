#include "base/cipher_key_rule.h"

#include <string.h>

#include "base/bounded_string.h"
#include "base/config_chain.h"
#include "base/config_names.h"

namespace orvak {
namespace {

bool IsPrintableAscii(char c) { return c >= 0x20 && c <= 0x7E; }

}  // namespace

int32_t IsValidCipherKeyText(const char* text) {
  if (text == nullptr || strlen(text) != kCipherKeySize) return 0;
  for (int32_t i = 0; i < kCipherKeySize; ++i) {
    if (!IsPrintableAscii(text[i])) return 0;
  }
  return 1;
}

// The configuration is read through its kept snapshots: while the files of
// the chain are unchanged, a read costs one look at each and parses
// nothing; a read after any change sees the new key.
CipherKeyEntry ReadCipherKeyEntry(const char* registry_path) {
  CipherKeyEntry entry;
  const Configuration config(registry_path);
  if (!config.resolved()) return entry;
  CopyString(entry.config_file, kMaxPathBuffer, config.path());
  // Room for any value a reader takes, so that a longer one is never taken
  // for a valid key and its length can be told.
  char text[1024] = {};
  bool found = false;
  const bool whole = config.file().ReadSetting(
      config_names::kIniStoreSection, config_names::kCipherKeyKey, text, sizeof(text), &found);
  if (!found) {
    entry.state = CipherKeyEntry::State::kAbsent;
    return entry;
  }
  entry.length = whole ? static_cast<int32_t>(strlen(text)) : -1;
  entry.printable = whole;
  for (const char* c = text; *c != '\0'; ++c)
    entry.printable = entry.printable && IsPrintableAscii(*c);
  if (whole && IsValidCipherKeyText(text)) {
    memcpy(entry.text, text, kCipherKeySize + 1);
    entry.state = CipherKeyEntry::State::kValid;
  } else {
    entry.state = CipherKeyEntry::State::kMalformed;
  }
  return entry;
}

}  // namespace orvak
