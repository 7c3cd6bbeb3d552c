// The INI store's section operations: listing keys and sections, deleting
// keys and sections, copying and comparing sections, each in the cache or
// in the file on disk. Keys and values are handled in their stored form.
#include <string.h>

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "base/bounded_string.h"
#include "base/exception_barrier.h"
#include "components/inifile/ini_file_component.h"
#include "components/inifile/ini_messages.h"
#include "components/inifile/opened_text_file.h"
#include "components/inifile/refused_write.h"
#include "platform/profile.h"
#include "platform/profile_text.h"
#include "runtime/path_functions.h"
#include "runtime/record_block.h"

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

// Orders keys as they match (trimmed, ignoring ASCII case), then values
// byte for byte; equal under it means partners for CompareSections.
int CompareKeys(std::string_view a, std::string_view b) {
  return AsciiCompareIgnoringCase(ini::TrimSpaces(a), ini::TrimSpaces(b));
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

// The counting rule of the listings: with room given (records not null,
// count above 0) entries are filled into records until it is full; without
// it they are only counted.
template <class Record>
class Listing {
 public:
  Listing(Record* records, int32_t count)
      : records_(records), count_(count), filling_(Filling(records, count)) {}
  // Takes one entry (fill writes it into its record); false once the
  // records are full.
  template <class Fill>
  bool Take(Fill fill) {
    if (filling_) fill(&records_[n_]);
    ++n_;
    return !filling_ || n_ < count_;
  }
  int32_t size() const { return n_; }

 private:
  Record* records_;
  int32_t count_;
  bool filling_;
  int32_t n_ = 0;
};

// The section name as a header of the file names it.
bool HeaderNamesSection(std::string_view line, const char* section) {
  std::string_view name;
  return platform::profile::ProfileHeaderName(line, &name) &&
         platform::profile::SameProfileName(name, platform::profile::TrimProfileSpace(section));
}

}  // namespace

template <class Visit>
bool IniFileComponent::ForEachFileLine(const char* name, Visit visit) {
  char full_path[kMaxPathBuffer] = {};
  if (!ResolvePath(ID_INI_STORE, name, full_path, kMaxPathBuffer)) return false;
  const OpenedTextFile opened(*this, full_path);
  if (opened.file() == nullptr) return false;
  try {
    ini::LineReader reader(*opened.file());
    std::string_view line;
    while (reader.Next(&line) && visit(line)) {
    }
    return !reader.failed();
  } catch (const std::exception&) {
    return false;
  }
}

// Only the first section of the name is read, as a direct read reads it; it
// ends at the next header.
template <class Visit>
bool IniFileComponent::ForEachDiskRecord(const char* name, const char* section, Visit visit) {
  char header[kMaxPathBuffer] = {};
  if (!HeaderText(section, header)) return false;
  bool inside = false;
  return ForEachFileLine(name, [&](std::string_view line) {
    if (!inside) {
      inside = HeaderNamesSection(line, section);
      return true;
    }
    std::string_view other;
    if (platform::profile::ProfileHeaderName(line, &other)) return false;
    return ini::IsBlankLine(line) || visit(ini::EntryOfLine(line));
  });
}

// The edit of a file on disk as the cache reads it, under the writers'
// lock, replacing the file atomically; a file that holds no text is not
// touched.
template <class Edit>
bool IniFileComponent::EditFileText(const char* full_path, Edit edit) {
  bool text = true;
  const bool edited = platform::EditProfileFile(full_path, [&](std::string& content) {
    text = !platform::profile::HasUtf16Bom(content);
    if (!text) return false;
    ini::IniDocument file;
    file.LoadText(content);
    edit(file);
    content = file.ToText();
    return true;
  });
  if (!text) log_.Error(ini_text::kNotTextUnchanged, full_path);
  if (!edited && text) ReportRefusedWrite(log_, registry_path_, full_path);
  return edited;
}

// The cache finds a section by its folded name, a string of its own, which
// may find no memory: then nothing is listed.
int32_t IniFileComponent::EnumKeys(const char* fileName, const char* sectionName,
                                   KeyValueRecord* records, int32_t count) noexcept {
  const auto list = [&] {
    if (session_.Holds(fileName)) return EnumCachedKeys(sectionName, records, count);
    return EnumDiskKeys(fileName, sectionName, records, count);
  };
  return ResultOrFailure(0, list, [&] { log_.Error("%s", ini_text::kNoMemoryForKeys); });
}

int32_t IniFileComponent::EnumDiskKeys(const char* fileName, const char* sectionName,
                                       KeyValueRecord* records, int32_t count) {
  if (!PathExists(ID_INI_STORE, fileName, 1) || IsBlank(sectionName)) return 0;
  Listing<KeyValueRecord> listing(records, count);
  ForEachDiskRecord(fileName, sectionName, [&](const ini::LineEntry& entry) {
    return listing.Take([&](KeyValueRecord* record) { ini::FillRecord(entry, record); });
  });
  return listing.size();
}

int32_t IniFileComponent::EnumCachedKeys(const char* section, KeyValueRecord* records,
                                         int32_t count) {
  if (section == nullptr) return 0;
  Listing<KeyValueRecord> listing(records, count);
  session_.document().ForEachLineOf(section, [&](std::string_view line) {
    return listing.Take(
        [&](KeyValueRecord* record) { ini::FillRecord(ini::EntryOfLine(line), record); });
  });
  return listing.size();
}

int32_t IniFileComponent::EnumSections(const char* fileName, SectionNameRecord* records,
                                       int32_t count) noexcept {
  if (session_.Holds(fileName)) return EnumCachedSections(records, count);
  return EnumDiskSections(fileName, records, count);
}

// Each name once, as its first header spells it. A name that does not fit
// a record leaves that record as it was, but uses it up.
int32_t IniFileComponent::EnumCachedSections(SectionNameRecord* records, int32_t count) {
  Listing<SectionNameRecord> listing(records, count);
  bool more = true;
  session_.document().ForEachSectionName([&](std::string_view name) {
    if (!more) return;
    more = listing.Take([&](SectionNameRecord* record) {
      if (name.size() < static_cast<size_t>(kSectionRecordName)) {
        memcpy(record->name, name.data(), name.size());
        record->name[name.size()] = '\0';
      }
    });
  });
  return listing.size();
}

// Every header line counts, a repeated one as often as it occurs.
int32_t IniFileComponent::EnumDiskSections(const char* name, SectionNameRecord* records,
                                           int32_t count) {
  if (!PathExists(ID_INI_STORE, name, 1)) return 0;
  Listing<SectionNameRecord> listing(records, count);
  ForEachFileLine(name, [&](std::string_view line) {
    std::string_view section;
    if (!platform::profile::ProfileHeaderName(line, &section)) return true;
    return listing.Take(
        [&](SectionNameRecord* record) { ini::FillSectionRecord(section, record); });
  });
  return listing.size();
}

// Direct mode has no key deletion, and neither has cache mode without a
// loaded file; in cache mode the key is matched in its stored form.
int32_t IniFileComponent::DeleteKey(const char* fileName, const char* sectionName,
                                    const char* key) noexcept {
  char file[kMaxPathBuffer] = {};
  char section[kSectionRecordName] = {};
  CopyString(file, kMaxPathBuffer, fileName != nullptr ? fileName : file_name_);
  CopyString(section, kSectionRecordName, sectionName != nullptr ? sectionName : section_name_);
  if (!session_.Holds(file)) return 0;
  if (!PathExists(ID_INI_STORE, file, 0) || key == nullptr || !session_.Changeable()) return 0;
  return session_.Apply([&](ini::IniDocument& cache) { return cache.DeleteKey(section, key); });
}

// In cache mode with the file loaded the deletion waits for the flush;
// otherwise it goes to the file at once.
int32_t IniFileComponent::DeleteSection(const char* fileName, const char* sectionName,
                                        int32_t removeHeader) noexcept {
  if (!PathExists(ID_INI_STORE, fileName, 0) || IsBlank(sectionName)) return 0;
  if (session_.Holds(fileName)) {
    if (!session_.Changeable()) return 0;
    return session_.Apply([&](ini::IniDocument& cache) {
      return cache.ClearSection(sectionName, removeHeader != 0);
    });
  }
  return DeleteDiskSection(fileName, sectionName, removeHeader);
}

// Every section of the name goes (its header stays with removeHeader 0);
// every other line keeps its bytes.
int32_t IniFileComponent::DeleteDiskSection(const char* name, const char* section,
                                            int32_t removeHeader) {
  char header[kMaxPathBuffer] = {};
  char full_path[kMaxPathBuffer] = {};
  if (!HeaderText(section, header)) return 0;
  if (!ResolvePath(ID_INI_STORE, name, full_path, kMaxPathBuffer)) return 0;
  return EditFileText(
             full_path,
             [&](ini::IniDocument& file) { file.ClearSection(section, removeHeader != 0); })
             ? 1
             : 0;
}

// kinds receives, for each record filled, whether its line is an entry
// with a key and a value, and whether those fitted the record whole.
int32_t IniFileComponent::FillDiskRecords(const char* file, const char* section,
                                          KeyValueRecord* records, int32_t n,
                                          std::vector<RecordKind>* kinds) {
  int32_t filled = 0;
  ForEachDiskRecord(file, section, [&](const ini::LineEntry& entry) {
    const bool whole = ini::FillRecord(entry, &records[filled]);
    kinds->push_back(entry.key.empty() ? RecordKind::kNoEntry
                                       : (whole ? RecordKind::kEntry : RecordKind::kCut));
    return ++filled < n;
  });
  return filled;
}

// Records are copied in their stored form: with encryption on, the digest
// keys and enciphered values move across unchanged and the destination
// reads back as the source does; without it each entry keeps its value text
// as the file held it, quotes included. Comments and lines without a key or
// a value are not copied. A copy is all or nothing: an entry that does not
// fit a record fails it before anything is written, and the destination
// file changes in one atomic edit (its section emptied, the entries
// written), which the loaded cache of that file then makes as well.
int32_t IniFileComponent::CopyRecords(const char* srcFile, const char* srcSection,
                                      const char* dstFile, const char* dst_path,
                                      const char* dstSection, KeyValueRecord* records, int32_t n) {
  std::vector<RecordKind> kinds;
  const int32_t filled = n > 0 ? FillDiskRecords(srcFile, srcSection, records, n, &kinds) : 0;
  std::vector<ini::LineEntry> entries;
  for (int32_t i = 0; i < filled; ++i) {
    if (kinds[i] == RecordKind::kNoEntry) continue;
    if (kinds[i] == RecordKind::kCut ||
        !platform::profile::IsStorableEntry(dstSection, records[i].key, records[i].value)) {
      log_.Error("%s", ini_text::kUnstorableEntry);
      return 0;
    }
    entries.push_back(ini::LineEntry{records[i].key, records[i].value});
  }
  const auto copy = [&](ini::IniDocument& file) {
    file.ClearSection(dstSection, false);
    if (!entries.empty()) file.ReplaceSection(dstSection, entries);
  };
  if (!EditFileText(dst_path, copy)) return 0;
  if (session_.document().is_text() && session_.Holds(dstFile)) session_.Mirror(copy);
  return 1;
}

int32_t IniFileComponent::CopySection(const char* srcFile, const char* srcSection,
                                      const char* dstFile, const char* dstSection) noexcept {
  if (!PathExists(ID_INI_STORE, srcFile, 1) || IsBlank(dstFile) || IsBlank(srcSection) ||
      IsBlank(dstSection)) {
    return 0;
  }
  // A destination that cannot be named whole is not written at all.
  char header[kMaxPathBuffer] = {};
  char dst_path[kMaxPathBuffer] = {};
  if (strlen(dstSection) >= static_cast<size_t>(kSelectedSection) ||
      !platform::profile::IsStorableSection(dstSection) || !HeaderText(dstSection, header) ||
      !ResolvePath(ID_INI_STORE, dstFile, dst_path, kMaxPathBuffer)) {
    return 0;
  }
  // The source is read from disk, also when it is the loaded file.
  const int32_t n = EnumDiskKeys(srcFile, srcSection, nullptr, 0);
  int32_t result = 0;
  {
    const RecordBlock<KeyValueRecord> block(*this, n, ID_INI_STORE);
    if (n > 0 && block.records() == nullptr) return 0;
    try {
      result = CopyRecords(srcFile, srcSection, dstFile, dst_path, dstSection, block.records(), n);
    } catch (const std::exception&) {
      result = 0;  // no memory: nothing was written
    }
  }
  // Without cache mode the destination stays selected, as the copy's
  // writes have always left it: the file named by the path resolved above,
  // the one the copy wrote, so that the selection cannot fail after the
  // copy has reported its result.
  if (!session_.on() && n > 0) SelectResolved(dst_path, dstSection);
  return result;
}

int32_t IniFileComponent::CopyCachedSection(const char* srcSection,
                                            const char* dstSection) noexcept {
  if (!session_.Active() || srcSection == nullptr || dstSection == nullptr) return 0;
  if (!platform::profile::IsStorableSection(dstSection)) {
    log_.Error("%s", ini_text::kUnstorableEntry);
    return 0;
  }
  if (!session_.Changeable()) return 0;
  return session_.Apply(
      [&](ini::IniDocument& cache) { return cache.CopySection(srcSection, dstSection); });
}

int32_t IniFileComponent::CompareSections(const char* file1, const char* section1,
                                          const char* file2, const char* section2) noexcept {
  if (!PathExists(ID_INI_STORE, file1, 1) || IsBlank(section1) ||
      !PathExists(ID_INI_STORE, file2, 1) || IsBlank(section2)) {
    return 0;
  }
  const int32_t n = EnumKeys(file1, section1, nullptr, 0);
  if (EnumKeys(file2, section2, nullptr, 0) != n) return 0;
  if (n == 0) return 1;
  const RecordBlock<KeyValueRecord> first_block(*this, n, ID_INI_STORE);
  const RecordBlock<KeyValueRecord> second_block(*this, n, ID_INI_STORE);
  KeyValueRecord* first = first_block.records();
  KeyValueRecord* second = second_block.records();
  int32_t result = 0;
  if (first != nullptr && second != nullptr && EnumKeys(file1, section1, first, n) == n &&
      EnumKeys(file2, section2, second, n) == n) {
    try {
      result = EveryRecordHasPartner(first, second, n) ? 1 : 0;
    } catch (const std::exception&) {
      result = 0;
    }
  }
  return result;
}

}  // namespace orvak
