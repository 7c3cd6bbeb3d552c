// IniFileComponent (113): the INI store behind the IIniStore slots
// (include/orvak/ini_store.h).
//
// Direct mode reads and writes each value through the platform's profile
// functions (platform/profile.h); encryption mode hashes keys and enciphers
// values through the factory's hash (65) and encryption (64) services,
// obtained from the component's service cache. Cache mode reads the
// selected file once through the text file component (183) into an
// IniCache and writes it back at CloseFile through the profile layer's
// locked, atomic rewrite (RewriteProfileFile), applying only its own
// changes on top when another writer changed the file meanwhile
// (ini_file_cache.cc). The section
// operations list, delete, copy and compare in the cache or on disk
// (ini_file_sections.cc).
//
// Thread safety: none; one user at a time, like every component.
#ifndef ORVAK_COMPONENTS_INIFILE_INI_FILE_COMPONENT_H_
#define ORVAK_COMPONENTS_INIFILE_INI_FILE_COMPONENT_H_

#include <stdint.h>

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "base/limits.h"
#include "components/inifile/cipher_key.h"
#include "components/inifile/ini_cache.h"
#include "components/inifile/ini_lines.h"
#include "orvak/ids.h"
#include "orvak/ini_store.h"
#include "platform/file_version.h"
#include "runtime/component_base.h"
#include "runtime/component_log.h"

namespace orvak {

class IniFileComponent final : public ComponentBase<IIniStore, ID_INI_STORE> {
 public:
  IniFileComponent();

  [[nodiscard]] int32_t SetFileSection(const char* fileName,
                                       const char* sectionName) noexcept override;
  void SetEncrypt(int32_t on) noexcept override { encrypt_mode_ = on; }
  void SetCacheMode(int32_t on) noexcept override { cache_mode_ = on; }
  int32_t GetCacheMode() noexcept override { return cache_mode_; }
  int32_t CloseFile() noexcept override;
  int32_t ReadInt(const char* key, int32_t* out, int32_t defaultValue) noexcept override;
  int32_t ReadUInt(const char* key, uint32_t* out, uint32_t defaultValue) noexcept override;
  int32_t ReadString(const char* key, char* buffer, int32_t capacity,
                     const char* defaultValue) noexcept override;
  int32_t WriteInt(const char* key, int32_t value) noexcept override;
  int32_t WriteUInt(const char* key, uint32_t value) noexcept override;
  int32_t WriteString(const char* key, const char* value) noexcept override;
  int32_t DeleteSection(const char* fileName, const char* sectionName,
                        int32_t removeHeader) noexcept override;
  int32_t DeleteKey(const char* fileName, const char* sectionName,
                    const char* key) noexcept override;
  int32_t CopySection(const char* srcFile, const char* srcSection, const char* dstFile,
                      const char* dstSection) noexcept override;
  int32_t CopyCachedSection(const char* srcSection, const char* dstSection) noexcept override;
  int32_t EnumKeys(const char* fileName, const char* sectionName, KeyValueRecord* records,
                   int32_t count) noexcept override;
  int32_t EnumSections(const char* fileName, SectionNameRecord* records,
                       int32_t count) noexcept override;
  int32_t CompareSections(const char* file1, const char* section1, const char* file2,
                          const char* section2) noexcept override;
  void OnFinalRelease() noexcept override {}

 private:
  // Makes full_path (already resolved) and sectionName the selection,
  // without the cache-mode part of SetFileSection; it cannot fail.
  void SelectResolved(const char (&full_path)[kMaxPathBuffer], const char* sectionName);
  // The shared read and write: 1 when found / stored.
  [[nodiscard]] int32_t ReadValue(const char* key, char* buffer, int32_t capacity);
  [[nodiscard]] int32_t WriteValue(const char* key, const char* value);
  // The key as it is stored (its digest with encryption on) into out
  // (capacity bytes); 0 when it cannot be had.
  [[nodiscard]] int32_t StoredKey(const char* key, char* out, int32_t capacity);
  // ReadValue's lookup of the stored text; 0 when not found.
  [[nodiscard]] int32_t LookUpStored(const char* key_text, char* stored, int32_t capacity);
  // WriteValue's store of the texts; 1 when stored.
  [[nodiscard]] int32_t StoreText(const char* key_text, const char* value_text);
  // False, with an Error line, when encryption is on but the configured
  // key is unusable. The key is read at the first call with encryption on.
  [[nodiscard]] bool CipherKeyUsable();
  // Reads the key under the registry path the store was created under;
  // an unusable one is reported with an Error line, once.
  void LoadKey();
  // After a failed write of the file: an Error line with the reason the
  // writers refused it, where one of theirs holds (a planted link or file,
  // another process's lock, a directory without room for a new file).
  void ReportRefusedWrite(const char* full_path);

  // Key hashing and value encryption (ini_file_crypto.cc). Each delivers
  // its text into out only when the whole text fits capacity.
  [[nodiscard]] int32_t HashString(const char* text, char* out, int32_t capacity);
  [[nodiscard]] int32_t CryptString(const char* plain_text, char* out, int32_t capacity);
  int32_t DecryptString(const char* hex_text, char* out, int32_t capacity);

  // Cache mode (ini_file_cache.cc).
  // The cache-mode part of selecting name (as the caller passed it), whose
  // full path is full_path: close and load unless it is the loaded file.
  void SelectCachedFile(const char* name, const char* full_path);
  void LoadCache(const char* full_path);
  void ClearCache();
  [[nodiscard]] int32_t FlushCache();
  // The flush's new file content, made under the writers' lock.
  [[nodiscard]] bool ProduceFlushedFile(const platform::ByteSink& write);
  // One change of the cache, which change() makes and reports: 1 when made
  // (the cache then differs from the file), 0 when there was nothing to
  // change or no memory for it.
  template <typename Change>
  [[nodiscard]] int32_t ChangeCache(Change change) {
    try {
      if (!change()) return 0;
    } catch (const std::exception&) {
      return 0;
    }
    dirty_ = 1;
    return 1;
  }
  // True when the cache may change: a file is loaded and holds text;
  // otherwise false with an Error line.
  [[nodiscard]] bool CacheChangeable();
  [[nodiscard]] int32_t CacheLookup(const char* key, char* out, int32_t capacity);
  [[nodiscard]] int32_t CacheUpdate(const char* key, const char* value_text);
  // Reads the file at full_path through the text file component into
  // cache; false when it cannot be read. Throws when it does not fit.
  [[nodiscard]] bool ReadIntoCache(const char* full_path, ini::IniCache& cache);
  // name, as the caller passed it, names the selected file.
  [[nodiscard]] bool NamesSelectedFile(const char* name);

  // Section operations on disk (ini_file_sections.cc).
  // Calls visit with every line of the file name names (without its line
  // break), until visit returns false; false when the file cannot be read.
  template <class Visit>
  bool ForEachFileLine(const char* name, Visit visit);
  // Calls visit with each record of the first section of that name in the
  // file; false when the file or the section's header text is unusable.
  template <class Visit>
  bool ForEachDiskRecord(const char* name, const char* section, Visit visit);
  // Runs edit on the file at full_path loaded into a cache of its own and
  // replaces the file with the result, atomically and under the writers'
  // lock; false when it cannot be read or written, or holds no text.
  template <class Edit>
  [[nodiscard]] bool EditFileText(const char* full_path, Edit edit);
  int32_t EnumDiskKeys(const char* fileName, const char* sectionName, KeyValueRecord* records,
                       int32_t count);
  int32_t EnumCachedKeys(const char* section, KeyValueRecord* records, int32_t count);
  int32_t EnumCachedSections(SectionNameRecord* records, int32_t count);
  int32_t EnumDiskSections(const char* name, SectionNameRecord* records, int32_t count);
  [[nodiscard]] int32_t DeleteDiskSection(const char* name, const char* section,
                                          int32_t removeHeader);
  // What a record of a section's line holds.
  enum class RecordKind { kNoEntry, kEntry, kCut };
  // Fills n records of section of file from disk, noting the kind of each;
  // the number filled.
  int32_t FillDiskRecords(const char* file, const char* section, KeyValueRecord* records, int32_t n,
                          std::vector<RecordKind>* kinds);
  // CopySection with its records allocated (n of them; null when n is 0).
  int32_t CopyRecords(const char* srcFile, const char* srcSection, const char* dstFile,
                      const char* dst_path, const char* dstSection, KeyValueRecord* records,
                      int32_t n);
  // n zero-filled records from the memory service; null when n <= 0 or
  // they cannot be had.
  [[nodiscard]] KeyValueRecord* AllocateRecords(int32_t n);

  ComponentLog log_;
  int32_t cache_mode_ = 0;
  int32_t encrypt_mode_ = 0;
  char file_name_[kMaxPathBuffer] = {};
  char section_name_[512] = {};
  // The configuration the store was created under, and the cipher key read
  // from it when first needed: creating a store reads no configuration, and
  // a store created after a change of the key uses the new key.
  char registry_path_[kMaxPathBuffer] = {};
  bool cipher_key_loaded_ = false;
  CipherKeySetting cipher_key_;
  int32_t dirty_ = 0;
  int32_t loaded_ = 0;
  // The loaded file existed but could not be read: a flush would replace
  // its content with the cache, so it is refused.
  bool load_failed_ = false;
  // The version of the loaded file when it was read (exists is false when
  // it was missing); unknown when it changed while it was read.
  bool loaded_version_known_ = false;
  platform::FileVersion loaded_version_;
  ini::IniCache cache_;
};

// The creator of the module's creator table for 113: a new component's
// interface, or null when it cannot be allocated.
IComponent* CreateIniFileComponent();

}  // namespace orvak

#endif  // ORVAK_COMPONENTS_INIFILE_INI_FILE_COMPONENT_H_
