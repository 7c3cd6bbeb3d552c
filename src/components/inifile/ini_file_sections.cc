// The INI store's section operations: listing keys and sections, deleting
// keys and sections, copying and comparing sections, each in the cache or
// in the file on disk. Keys and values are handled in their stored form.
#include <string.h>

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "base/bounded_string.h"
#include "components/inifile/ini_file_component.h"
#include "components/inifile/ini_messages.h"
#include "components/inifile/stored_text.h"
#include "platform/profile.h"
#include "runtime/path_functions.h"

namespace orvak {
namespace {

constexpr int32_t kSectionRecordName = sizeof(SectionNameRecord::name);
constexpr int32_t kSelectedSection = 512;

// The header line of section, "[section]", in 260 bytes; false when it
// does not fit, so that no operation looks for a cut header.
bool HeaderText(const char* section, char (&header)[kMaxPathBuffer]) {
  return FormatToBuffer(header, kMaxPathBuffer, 0, "[%s]", section) == 1;
}

// Whether the caller asked for entries (else for their number).
bool Filling(const void* records, int32_t count) { return records != nullptr && count > 0; }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Orders keys as they match (trimmed, ignoring ASCII case), then values
// byte for byte; equal under it means partners for CompareSections.
int CompareKeys(std::string_view a, std::string_view b) {
  a = ini::TrimSpaces(a);
  b = ini::TrimSpaces(b);
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const unsigned char x = static_cast<unsigned char>(AsciiLower(a[i]));
    const unsigned char y = static_cast<unsigned char>(AsciiLower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool RecordLess(const KeyValueRecord& a, const KeyValueRecord& b) {
  const int keys = CompareKeys(a.key, b.key);
  return keys != 0 ? keys < 0 : strcmp(a.value, b.value) < 0;
}

// Every record of first has a partner in second: a key equal ignoring case
// and surrounding spaces and a value equal byte for byte. Found through a
// sorted order of second, with the results of a search through it.
bool EveryRecordHasPartner(const KeyValueRecord* first, const KeyValueRecord* second,
                           int32_t count) {
  std::vector<int32_t> order(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](int32_t a, int32_t b) { return RecordLess(second[a], second[b]); });
  for (int32_t i = 0; i < count; ++i) {
    const auto found = std::lower_bound(
        order.begin(), order.end(), first[i],
        [&](int32_t a, const KeyValueRecord& b) { return RecordLess(second[a], b); });
    if (found == order.end() || RecordLess(first[i], second[*found])) return false;
  }
  return true;
}

}  // namespace

KeyValueRecord* IniFileComponent::AllocateRecords(int32_t n) {
  if (n <= 0 || n > INT32_MAX / static_cast<int32_t>(sizeof(KeyValueRecord))) return nullptr;
  void* block = nullptr;
  if (!AllocateMemory(&block, n * static_cast<int32_t>(sizeof(KeyValueRecord)), 1, ID_INI_STORE)) {
    return nullptr;
  }
  return static_cast<KeyValueRecord*>(block);
}

template <class Visit>
bool IniFileComponent::ForEachFileLine(const char* name, Visit visit) {
  char full_path[kMaxPathBuffer] = {};
  if (!ResolvePath(ID_INI_STORE, name, full_path, kMaxPathBuffer)) return false;
  ITextFile* text = nullptr;
  if (!GetTextFileService(&text, nullptr)) return false;
  if (!text->OpenRead(full_path)) {
    text->Close();
    return false;
  }
  bool read = true;
  try {
    ini::LineReader reader(*text);
    std::string_view line;
    while (reader.Next(&line) && visit(line)) {
    }
  } catch (const std::exception&) {
    read = false;
  }
  text->Close();
  return read;
}

// Only the first occurrence of the section is read; it ends at the next
// header line.
template <class Visit>
bool IniFileComponent::ForEachDiskRecord(const char* name, const char* section, Visit visit) {
  char header[kMaxPathBuffer] = {};
  if (!HeaderText(section, header)) return false;
  bool inside = false;
  return ForEachFileLine(name, [&](std::string_view line) {
    if (!inside) {
      inside = ini::SameTrimmedNoCase(line, header);
      return true;
    }
    if (ini::IsSectionHeader(line)) return false;
    return ini::IsBlankLine(line) || visit(ini::EntryOfLine(line));
  });
}

int32_t IniFileComponent::EnumKeys(const char* fileName, const char* sectionName,
                                   KeyValueRecord* records, int32_t count) {
  if (cache_mode_ != 0 && loaded_ != 0 && NamesSelectedFile(fileName)) {
    return EnumCachedKeys(sectionName, records, count);
  }
  if (!PathExists(ID_INI_STORE, fileName, 1) || IsBlank(sectionName)) return 0;
  int32_t n = 0;
  const bool filling = Filling(records, count);
  ForEachDiskRecord(fileName, sectionName, [&](const ini::LineEntry& entry) {
    if (filling) ini::FillRecord(entry, &records[n]);
    ++n;
    return !filling || n < count;
  });
  return n;
}

int32_t IniFileComponent::EnumCachedKeys(const char* section, KeyValueRecord* records,
                                         int32_t count) {
  const ini::CachedSection* cached = section != nullptr ? cache_.FindSection(section) : nullptr;
  if (cached == nullptr) return 0;
  if (!Filling(records, count)) return static_cast<int32_t>(cached->live);
  int32_t n = 0;
  for (const ini::CachedLine& line : cached->lines) {
    if (n == count) break;
    if (!line.removed) ini::FillRecord(cache_.EntryOf(line), &records[n++]);
  }
  return n;
}

int32_t IniFileComponent::EnumSections(const char* fileName, SectionNameRecord* records,
                                       int32_t count) {
  if (cache_mode_ != 0 && loaded_ != 0 && NamesSelectedFile(fileName)) {
    return EnumCachedSections(records, count);
  }
  return EnumDiskSections(fileName, records, count);
}

// A name that does not fit a record leaves that record as it was, but
// uses it up.
int32_t IniFileComponent::EnumCachedSections(SectionNameRecord* records, int32_t count) {
  const int32_t total = static_cast<int32_t>(cache_.SectionCount());
  if (!Filling(records, count)) return total;
  const int32_t n = std::min(total, count);
  for (int32_t i = 0; i < n; ++i) {
    const std::string& name = cache_.SectionName(static_cast<size_t>(i));
    if (name.size() < static_cast<size_t>(kSectionRecordName)) {
      memcpy(records[i].name, name.c_str(), name.size() + 1);
    }
  }
  return n;
}

// Every header line counts, a repeated one as often as it occurs.
int32_t IniFileComponent::EnumDiskSections(const char* name, SectionNameRecord* records,
                                           int32_t count) {
  if (!PathExists(ID_INI_STORE, name, 1)) return 0;
  const bool filling = Filling(records, count);
  int32_t n = 0;
  ForEachFileLine(name, [&](std::string_view line) {
    if (!ini::IsSectionHeader(line)) return true;
    if (filling) ini::FillSectionRecord(ini::SectionNameOf(line), &records[n]);
    ++n;
    return !filling || n < count;
  });
  return n;
}

// Direct mode has no key deletion; in cache mode the key is matched in its
// stored form. An empty key finds nothing (it would match comment lines).
int32_t IniFileComponent::DeleteKey(const char* fileName, const char* sectionName,
                                    const char* key) {
  char file[kMaxPathBuffer] = {};
  char section[kSectionRecordName] = {};
  CopyString(file, kMaxPathBuffer, fileName != nullptr ? fileName : file_name_);
  CopyString(section, kSectionRecordName, sectionName != nullptr ? sectionName : section_name_);
  if (cache_mode_ == 0 || !NamesSelectedFile(file)) return 0;
  if (!PathExists(ID_INI_STORE, file, 0) || key == nullptr) return 0;
  return ChangeCache([&] { return cache_.DeleteKey(section, key); });
}

int32_t IniFileComponent::DeleteSection(const char* fileName, const char* sectionName,
                                        int32_t removeHeader) {
  if (!PathExists(ID_INI_STORE, fileName, 0) || IsBlank(sectionName)) return 0;
  if (cache_mode_ != 0 && NamesSelectedFile(fileName)) {
    return DeleteCachedSection(fileName, sectionName, removeHeader);
  }
  return DeleteDiskSection(fileName, sectionName, removeHeader);
}

int32_t IniFileComponent::DeleteCachedSection(const char*, const char* section,
                                              int32_t removeHeader) {
  return ChangeCache([&] { return cache_.ClearSection(section, removeHeader != 0); });
}

// The file is rewritten through the profile layer's edit: under the
// writers' lock and replaced atomically, so the old or the new file is all
// anyone sees. Lines are whole, so a long line is never broken up.
int32_t IniFileComponent::DeleteDiskSection(const char* name, const char* section,
                                            int32_t removeHeader) {
  char header[kMaxPathBuffer] = {};
  char full_path[kMaxPathBuffer] = {};
  if (!HeaderText(section, header)) return 0;
  if (!ResolvePath(ID_INI_STORE, name, full_path, kMaxPathBuffer)) return 0;
  const bool written = platform::RewriteProfileFile(full_path, [&](const platform::ByteSink& write) {
    std::string kept;
    bool inside = false;
    const bool read = ForEachFileLine(full_path, [&](std::string_view line) {
      if (ini::IsSectionHeader(line)) {
        const bool matches = ini::SameTrimmedNoCase(line, header);
        if (!matches || removeHeader == 0) kept.append(line).append("\r\n");
        inside = matches;
      } else if (!inside) {
        kept.append(line).append("\r\n");
      }
      return true;
    });
    return read && write(kept);
  });
  return written ? 1 : 0;
}

int32_t IniFileComponent::FillDiskRecords(const char* file, const char* section,
                                          KeyValueRecord* records, int32_t n,
                                          std::vector<uint8_t>* whole) {
  int32_t filled = 0;
  ForEachDiskRecord(file, section, [&](const ini::LineEntry& entry) {
    whole->push_back(ini::FillRecord(entry, &records[filled]) ? 1 : 0);
    return ++filled < n;
  });
  return filled;
}

// Records are copied in their stored form: with encryption on, the digest
// keys and enciphered values move across unchanged and the destination
// reads back as the source does; without it the value text is written as
// the file held it, so quoted values stay as they were. Lines that are no
// entry (no key, or a comment) are not copied; a record whose key or value
// did not fit is not written cut: the copy fails there.
int32_t IniFileComponent::WriteStoredRecord(const KeyValueRecord& record, bool whole) {
  const std::string_view key = ini::TrimSpaces(record.key);
  if (key.empty() || key.front() == ';') return 1;
  if (!whole) return 0;
  log_.Trace("%s", ini_text::kWriteValueStart);
  if (!IsStorableEntry(section_name_, record.key, record.value)) {
    log_.Error("%s", ini_text::kUnstorableEntry);
    return 0;
  }
  return platform::WriteProfileString(section_name_, record.key, record.value, file_name_) ? 1 : 0;
}

// CopySection's steps with the records allocated: fill them from disk,
// write each into the destination, and, with the cache of the destination
// file loaded (cached_file), hold the copied section in the cache too.
int32_t IniFileComponent::CopyRecords(const char* srcFile, const char* srcSection,
                                      const char* dstFile, const char* dstSection,
                                      KeyValueRecord* records, int32_t n, const char* cached_file) {
  std::vector<uint8_t> whole;
  const int32_t filled = FillDiskRecords(srcFile, srcSection, records, n, &whole);
  int32_t result = 1;
  std::vector<ini::LineEntry> copied;
  for (int32_t i = 0; i < filled; ++i) {
    if (SetFileSection(dstFile, dstSection) != 1) result = 0;
    if (result == 1) result = WriteStoredRecord(records[i], whole[i] != 0);
    copied.push_back(ini::LineEntry{records[i].key, records[i].value});
  }
  if (cached_file != nullptr && EqualsTrimmedNoCase(*this, ID_INI_STORE, dstFile, cached_file)) {
    cache_.ReplaceSection(dstSection, copied);
  }
  return result;
}

int32_t IniFileComponent::CopySection(const char* srcFile, const char* srcSection,
                                      const char* dstFile, const char* dstSection) {
  if (!PathExists(ID_INI_STORE, srcFile, 1) || IsBlank(dstFile) || IsBlank(srcSection) ||
      IsBlank(dstSection)) {
    return 0;
  }
  // A destination that cannot be selected whole would send the writes to
  // the file and section selected before: nothing is done.
  char header[kMaxPathBuffer] = {};
  char dst_path[kMaxPathBuffer] = {};
  if (strlen(dstSection) >= static_cast<size_t>(kSelectedSection) ||
      !HeaderText(dstSection, header) ||
      !ResolvePath(ID_INI_STORE, dstFile, dst_path, kMaxPathBuffer)) {
    return 0;
  }
  const int32_t kept_mode = cache_mode_;
  char kept_file[kMaxPathBuffer] = {};
  char kept_section[kSelectedSection] = {};
  if (kept_mode != 0) {
    cache_mode_ = 0;
    CopyString(kept_file, kMaxPathBuffer, file_name_);
    CopyString(kept_section, kSelectedSection, section_name_);
  }
  DeleteSection(dstFile, dstSection, 0);
  const int32_t n = EnumKeys(srcFile, srcSection, nullptr, 0);
  KeyValueRecord* records = AllocateRecords(n);
  int32_t result = records != nullptr || n == 0 ? 1 : 0;
  if (records != nullptr) {
    try {
      result = CopyRecords(srcFile, srcSection, dstFile, dstSection, records, n,
                           kept_mode != 0 ? kept_file : nullptr);
    } catch (const std::exception&) {
      result = 0;
    }
    FreeMemory(records);
  }
  if (kept_mode != 0) {
    SetFileSection(kept_file, kept_section);
    cache_mode_ = kept_mode;
  }
  return result;
}

int32_t IniFileComponent::CopyCachedSection(const char* srcSection, const char* dstSection) {
  if (cache_mode_ == 0 || loaded_ == 0 || srcSection == nullptr || dstSection == nullptr) return 0;
  return ChangeCache([&] { return cache_.CopySection(srcSection, dstSection); });
}

int32_t IniFileComponent::CompareSections(const char* file1, const char* section1,
                                          const char* file2, const char* section2) {
  if (!PathExists(ID_INI_STORE, file1, 1) || IsBlank(section1) ||
      !PathExists(ID_INI_STORE, file2, 1) || IsBlank(section2)) {
    return 0;
  }
  const int32_t n = EnumKeys(file1, section1, nullptr, 0);
  if (EnumKeys(file2, section2, nullptr, 0) != n) return 0;
  if (n == 0) return 1;
  KeyValueRecord* first = AllocateRecords(n);
  KeyValueRecord* second = AllocateRecords(n);
  int32_t result = 0;
  if (first != nullptr && second != nullptr && EnumKeys(file1, section1, first, n) == n &&
      EnumKeys(file2, section2, second, n) == n) {
    try {
      result = EveryRecordHasPartner(first, second, n) ? 1 : 0;
    } catch (const std::exception&) {
      result = 0;
    }
  }
  if (first != nullptr) FreeMemory(first);
  if (second != nullptr) FreeMemory(second);
  return result;
}

}  // namespace orvak
