// IniFileComponent (113): the INI store behind the IIniStore slots
// (include/orvak/ini_store.h).
//
// The store selects a file and a section. Direct mode reads and writes
// each value through the platform's profile functions (platform/profile.h);
// cache mode works on the selected file's copy in memory until it is
// closed (CacheSession, cache_session.h). Keys and values are kept in
// their stored form (StoredForm, stored_form.h: hashed keys and enciphered
// values with encryption on), the same in both modes. The section
// operations list, delete, copy and compare in the cache or on disk
// (ini_file_sections.cc).
//
// Thread safety: none; one user at a time, like every component.
#ifndef ORVAK_COMPONENTS_INIFILE_INI_FILE_COMPONENT_H_
#define ORVAK_COMPONENTS_INIFILE_INI_FILE_COMPONENT_H_

#include <stdint.h>

#include <vector>

#include "base/limits.h"
#include "components/inifile/cache_session.h"
#include "components/inifile/ini_lines.h"
#include "components/inifile/stored_form.h"
#include "orvak/ids.h"
#include "orvak/ini_store.h"
#include "runtime/component_base.h"
#include "runtime/component_log.h"

namespace orvak {

class IniFileComponent final : public ComponentBase<IIniStore, ID_INI_STORE> {
 public:
  IniFileComponent();

  int32_t SetFileSection(const char* fileName, const char* sectionName) noexcept override;
  void SetEncrypt(int32_t on) noexcept override { stored_form_.set_encrypt(on); }
  void SetCacheMode(int32_t on) noexcept override { session_.set_mode(on); }
  int32_t GetCacheMode() noexcept override { return session_.mode(); }
  int32_t CloseFile() noexcept override { return session_.Close(); }
  int32_t ReadInt(const char* key, int32_t* out, int32_t defaultValue) noexcept override;
  int32_t ReadUInt(const char* key, uint32_t* out, uint32_t defaultValue) noexcept override;
  int32_t ReadString(const char* key, char* buffer, int32_t capacity,
                     const char* defaultValue) noexcept override;
  int32_t WriteInt(const char* key, int32_t value) noexcept override;
  int32_t WriteUInt(const char* key, uint32_t value) noexcept override;
  int32_t WriteString(const char* key, const char* value) noexcept override;
  int32_t DeleteSection(const char* fileName, const char* sectionName,
                        int32_t removeHeader) noexcept override;
  int32_t DeleteKey(const char* fileName, const char* sectionName, const char* key) noexcept override;
  int32_t CopySection(const char* srcFile, const char* srcSection, const char* dstFile,
                      const char* dstSection) noexcept override;
  int32_t CopyCachedSection(const char* srcSection, const char* dstSection) noexcept override;
  int32_t EnumKeys(const char* fileName, const char* sectionName, KeyValueRecord* records,
                   int32_t count) noexcept override;
  int32_t EnumSections(const char* fileName, SectionNameRecord* records, int32_t count) noexcept override;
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
  // ReadValue's lookup of the stored text; 0 when not found.
  [[nodiscard]] int32_t LookUpStored(const char* key_text, char* stored, int32_t capacity);
  // WriteValue's store of the texts; 1 when stored.
  [[nodiscard]] int32_t StoreText(const char* key_text, const char* value_text);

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
  bool EditFileText(const char* full_path, Edit edit);
  int32_t EnumDiskKeys(const char* fileName, const char* sectionName, KeyValueRecord* records,
                       int32_t count);
  int32_t EnumCachedKeys(const char* section, KeyValueRecord* records, int32_t count);
  int32_t EnumCachedSections(SectionNameRecord* records, int32_t count);
  int32_t EnumDiskSections(const char* name, SectionNameRecord* records, int32_t count);
  int32_t DeleteDiskSection(const char* name, const char* section, int32_t removeHeader);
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

  ComponentLog log_;
  char file_name_[kMaxPathBuffer] = {};
  char section_name_[512] = {};
  // The configuration the store was created under.
  char registry_path_[kMaxPathBuffer] = {};
  StoredForm stored_form_;
  // Reads file_name_: the file it writes back is the one selected then.
  CacheSession session_;
};

// The creator of the module's creator table for 113: a new component's
// interface, or null when it cannot be allocated.
IComponent* CreateIniFileComponent();

}  // namespace orvak

#endif  // ORVAK_COMPONENTS_INIFILE_INI_FILE_COMPONENT_H_
