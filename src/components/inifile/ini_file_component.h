// IniFileComponent (113): the INI store behind the IIniStore slots
// (include/orvak/ini_store.h).
//
// Direct mode reads and writes each value through the platform's profile
// functions (platform/profile.h); encryption mode hashes keys and enciphers
// values through the factory's hash (65) and encryption (64) services,
// obtained from the component's service cache. Cache mode is a setting
// only: its reads find nothing, its writes store nothing, and the cache and
// section operations (slots 9, 16-22) give their failure values.
//
// Thread safety: none; one user at a time, like every component.
#ifndef ORVAK_COMPONENTS_INIFILE_INI_FILE_COMPONENT_H_
#define ORVAK_COMPONENTS_INIFILE_INI_FILE_COMPONENT_H_

#include <stdint.h>

#include "base/limits.h"
#include "components/inifile/cipher_key.h"
#include "orvak/ids.h"
#include "orvak/ini_store.h"
#include "runtime/component_base.h"
#include "runtime/component_log.h"

namespace orvak {

class IniFileComponent final : public ComponentBase<IIniStore, ID_INI_STORE> {
 public:
  IniFileComponent();

  int32_t SetFileSection(const char* fileName, const char* sectionName) override;
  void SetEncrypt(int32_t on) override { encrypt_mode_ = on; }
  void SetCacheMode(int32_t on) override { cache_mode_ = on; }
  int32_t GetCacheMode() override { return cache_mode_; }
  int32_t CloseFile() override;
  int32_t ReadInt(const char* key, int32_t* out, int32_t defaultValue) override;
  int32_t ReadUInt(const char* key, uint32_t* out, uint32_t defaultValue) override;
  int32_t ReadString(const char* key, char* buffer, int32_t capacity,
                     const char* defaultValue) override;
  int32_t WriteInt(const char* key, int32_t value) override;
  int32_t WriteUInt(const char* key, uint32_t value) override;
  int32_t WriteString(const char* key, const char* value) override;
  int32_t DeleteSection(const char* fileName, const char* sectionName,
                        int32_t removeHeader) override;
  int32_t DeleteKey(const char* fileName, const char* sectionName, const char* key) override;
  int32_t CopySection(const char* srcFile, const char* srcSection, const char* dstFile,
                      const char* dstSection) override;
  int32_t CopyCachedSection(const char* srcSection, const char* dstSection) override;
  int32_t EnumKeys(const char* fileName, const char* sectionName, KeyValueRecord* records,
                   int32_t count) override;
  int32_t EnumSections(const char* fileName, SectionNameRecord* records, int32_t count) override;
  int32_t CompareSections(const char* file1, const char* section1, const char* file2,
                          const char* section2) override;
  void OnFinalRelease() override {}

 private:
  // The shared read and write: 1 when found / stored.
  int32_t ReadValue(const char* key, char* buffer, int32_t capacity);
  int32_t WriteValue(const char* key, const char* value);
  // The key as it is stored (its digest with encryption on) into out
  // (capacity bytes); 0 when it cannot be had.
  int32_t StoredKey(const char* key, char* out, int32_t capacity);
  // ReadValue's lookup of the stored text; 0 when not found.
  int32_t LookUpStored(const char* key_text, char* stored, int32_t capacity);
  // WriteValue's store of the texts; 1 when stored.
  int32_t StoreText(const char* key_text, const char* value_text);
  // False, with an Error line, when encryption is on but the configured
  // key is unusable.
  bool CipherKeyUsable();

  // Key hashing and value encryption (ini_file_crypto.cc). Each delivers
  // its text into out only when the whole text fits capacity.
  int32_t HashString(const char* text, char* out, int32_t capacity);
  int32_t CryptString(const char* plain_text, char* out, int32_t capacity);
  int32_t DecryptString(const char* hex_text, char* out, int32_t capacity);

  ComponentLog log_;
  int32_t cache_mode_ = 0;
  int32_t encrypt_mode_ = 0;
  char file_name_[kMaxPathBuffer] = {};
  char section_name_[512] = {};
  CipherKeySetting cipher_key_;
};

// The creator of the module's creator table for 113: a new component's
// interface, or null when it cannot be allocated.
IComponent* CreateIniFileComponent();

}  // namespace orvak

#endif  // ORVAK_COMPONENTS_INIFILE_INI_FILE_COMPONENT_H_
