// Component 113: the INI store. Reads and writes values of profile (INI)
// files, either straight through the profile functions (direct mode) or
// through an in-memory copy of the file (cache mode), optionally with every
// key stored as the hex form of its 16-byte digest and every value as the
// hex form of its ciphertext (encryption mode).
//
// Texts are narrow, NUL-terminated; capacities and counts are signed 32-bit
// and count the terminator; results are 1 for success and 0 for failure
// unless stated otherwise.
#ifndef ORVAK_INI_STORE_H_
#define ORVAK_INI_STORE_H_

#include <stddef.h>
#include <stdint.h>

#include "orvak/component.h"

namespace orvak {

// One key and its value, as EnumKeys fills them: 640 bytes.
struct KeyValueRecord {
  char key[128];    // at most 127 characters, terminated
  char value[512];  // at most 511 characters, terminated
};
static_assert(sizeof(KeyValueRecord) == 640, "KeyValueRecord layout");
static_assert(offsetof(KeyValueRecord, key) == 0, "KeyValueRecord layout");
static_assert(offsetof(KeyValueRecord, value) == 128, "KeyValueRecord layout");

// One section name, as EnumSections fills them: 128 bytes.
struct SectionNameRecord {
  char name[128];  // at most 127 characters, terminated
};
static_assert(sizeof(SectionNameRecord) == 128, "SectionNameRecord layout");
static_assert(offsetof(SectionNameRecord, name) == 0, "SectionNameRecord layout");

class IIniStore : public IComponent {
 public:
  // Slot 5: selects a file (relative names are resolved against the root
  // path) and a section. 0 for a null name, and for a name whose full path
  // does not fit 260 bytes (the previous selection stays). A section name
  // of 512 characters or more keeps the previous section (result 1).
  virtual int32_t SetFileSection(const char* fileName, const char* sectionName) = 0;
  // Slot 6: encryption mode on (non-zero) or off, from the next operation.
  virtual void SetEncrypt(int32_t on) = 0;
  // Slot 7: cache mode on (non-zero) or off, from the next selection.
  virtual void SetCacheMode(int32_t on) = 0;
  // Slot 8: the value SetCacheMode stored.
  virtual int32_t GetCacheMode() = 0;
  // Slot 9: ends work on the cached file, writing it back when changed: 1
  // when nothing needed writing or the new file is complete on disk; 0 when
  // nothing is loaded, or the file could not be written (it is then left
  // as it was; so is a file that existed but could not be read when it was
  // selected). Lines the cache did not change are written back as they were
  // read; blank lines are dropped. When another writer changed the file
  // since it was loaded, only this cache's own changes are applied on top.
  virtual int32_t CloseFile() = 0;
  // Slot 10: 1 with the value in *out when the key was found; 0 with
  // defaultValue in *out when not; 0 without writing for a null out.
  virtual int32_t ReadInt(const char* key, int32_t* out, int32_t defaultValue) = 0;
  // Slot 11: as ReadInt, unsigned (the text's 64-bit value, low 32 bits).
  virtual int32_t ReadUInt(const char* key, uint32_t* out, uint32_t defaultValue) = 0;
  // Slot 12: 1 when the key was found (the value copied when it fits the
  // buffer, else the buffer is left as it was); 0 when not, with
  // defaultValue copied when it fits.
  virtual int32_t ReadString(const char* key, char* buffer, int32_t capacity,
                             const char* defaultValue) = 0;
  // Slots 13-15: 1 when the value was stored. 0 for a null key, a key or
  // value the file cannot hold (CR or LF anywhere; a key containing '=' or
  // beginning with '[' or ';'), one that is too long, when no file is
  // selected, or when the write fails.
  virtual int32_t WriteInt(const char* key, int32_t value) = 0;
  virtual int32_t WriteUInt(const char* key, uint32_t value) = 0;
  virtual int32_t WriteString(const char* key, const char* value) = 0;
  // Slots 16-22: section operations. Keys and values are in their stored
  // form (digests and ciphertexts with encryption on). Each works on the
  // cache when cache mode is on and fileName is the selected file's full
  // path, else on the file on disk.
  // Slot 16: empties the section (removeHeader 0) or removes it. On disk
  // the file is replaced atomically; a header text "[name]" of 260 bytes
  // or more fails without touching the file.
  virtual int32_t DeleteSection(const char* fileName, const char* sectionName,
                                int32_t removeHeader) = 0;
  // Slot 17: cache mode only; null names mean the selected file / section.
  virtual int32_t DeleteKey(const char* fileName, const char* sectionName, const char* key) = 0;
  // Slot 18: empties dstSection of dstFile, then writes into it every
  // entry of srcSection as srcFile holds it (stored forms carried as they
  // are). Comment lines are not copied.
  virtual int32_t CopySection(const char* srcFile, const char* srcSection, const char* dstFile,
                              const char* dstSection) = 0;
  // Slot 19: in the loaded cache, dstSection becomes a copy of srcSection.
  virtual int32_t CopyCachedSection(const char* srcSection, const char* dstSection) = 0;
  // With a null array or a count of 0 or less: the number of entries;
  // otherwise the number filled (at most count).
  virtual int32_t EnumKeys(const char* fileName, const char* sectionName, KeyValueRecord* records,
                           int32_t count) = 0;
  virtual int32_t EnumSections(const char* fileName, SectionNameRecord* records, int32_t count) = 0;
  // 1 when both sections hold the same keys (ignoring case and surrounding
  // spaces) with exactly equal values.
  virtual int32_t CompareSections(const char* file1, const char* section1, const char* file2,
                                  const char* section2) = 0;
  // Slot 23: run by Release; does nothing (the cache is not written back).
  virtual void OnFinalRelease() = 0;
  // Slot 24: copies path, or the module's registry path when path is null
  // or empty, into buffer when it fits.
  virtual void GetRegistryPath(const char* path, char* buffer, int32_t capacity) = 0;

 protected:
  ~IIniStore() = default;
};

}  // namespace orvak

#endif  // ORVAK_INI_STORE_H_
