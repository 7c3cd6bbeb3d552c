// Fuzzes the Linux profile functions: parsing and lookup of arbitrary file
// bytes, the edit a write makes (in memory), and a write and re-read through
// a real file. Aborts when a property fails:
// - every first entry of every first section is found by its own names;
// - the first lookup of a file finds what later ones find, and the listings
//   name the first section and entry of each name;
// - after a storable write the key reads back as written, every other key
//   reads as before, and no line break of the old text was removed;
// - the file functions write exactly the in-memory edit, refuse exactly
//   what is not storable, and read exactly what the parser finds.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzzer/FuzzedDataProvider.h"
#include "platform/profile.h"
#include "platform/profile_parser.h"

namespace {

namespace fs = std::filesystem;
namespace profile = orvak::platform::profile;

void Check(bool condition, const char* what) {
  if (!condition) {
    fprintf(stderr, "property failed: %s\n", what);
    abort();
  }
}

class ScratchFile {
 public:
  ScratchFile() {
    std::random_device seed;
    for (;;) {
      directory_ = fs::temp_directory_path() / ("profile-fuzz-" + std::to_string(seed()));
      std::error_code error;
      if (fs::create_directory(directory_, error)) break;
    }
    path_ = (directory_ / "fuzz.ini").string();
  }
  ~ScratchFile() {
    std::error_code error;
    fs::remove_all(directory_, error);
  }
  const std::string& path() const { return path_; }

 private:
  fs::path directory_;
  std::string path_;
};

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string UpToNul(const std::string& text) { return text.substr(0, text.find('\0')); }

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return fold(x) == fold(y); });
}

// Every entry that a lookup by its own names must find: the first of its
// key in the first section of its name.
void CheckLookupsFindEntries(const profile::ParsedProfile& parsed) {
  for (const profile::ProfileEntryInfo& entry : parsed.entries()) {
    const profile::ProfileSectionInfo& section = parsed.sections()[entry.section];
    const std::string_view section_name = parsed.View(section.name);
    const std::string_view key = parsed.View(entry.key);
    if (parsed.FindSection(section_name) != &section) continue;
    if (parsed.FindEntry(section, key) != &entry) continue;
    const std::optional<std::string_view> found = parsed.Lookup(section_name, key);
    Check(found.has_value() == entry.has_value, "an entry is found by its own names");
    if (found) {
      const std::string_view value = parsed.View(entry.value);
      Check(*found == profile::StripOuterQuotes(value.substr(0, value.find('\0'))),
            "a lookup returns the entry's value");
    }
  }
}

// The first lookup of a file (a scan for its section's header) finds what
// lookups of a file looked up often (through the indexes they built) find.
void CheckFirstLookup(const std::string& content, const profile::ParsedProfile& parsed,
                      std::string_view section, std::string_view key) {
  const profile::ParsedProfile fresh(content);
  Check(fresh.Lookup(section, key) == parsed.Lookup(section, key),
        "the first lookup finds what later ones find");
}

// The listings name the first section of each name and the first entry of
// each key, as the model holds them.
void CheckListings(const profile::ParsedProfile& parsed) {
  std::vector<std::string> sections;
  for (const profile::ProfileSectionInfo& section : parsed.sections()) {
    const std::string_view name = parsed.View(section.name);
    if (name.empty() || parsed.FindSection(name) != &section) continue;
    sections.emplace_back(name);
    std::vector<std::string> keys;
    for (size_t i = section.entry_begin; i < section.entry_end; ++i) {
      const profile::ProfileEntryInfo& entry = parsed.entries()[i];
      const std::string_view key = parsed.View(entry.key);
      if (entry.has_value && !key.empty() && parsed.FindEntry(section, key) == &entry) {
        keys.emplace_back(key);
      }
    }
    Check(parsed.KeyNames(name) == keys, "the keys listed are the first of each name");
  }
  Check(parsed.SectionNames() == sections, "the sections listed are the first of each name");
}

// The write's edit: the key reads back, every other key reads as before,
// and the old text lost no line break (so no other line changed).
void CheckEdit(const profile::ParsedProfile& before, const std::string& after_text,
               std::string_view section, std::string_view key, std::string_view value) {
  const profile::ParsedProfile after(after_text);
  Check(after.Lookup(section, key) == profile::StripOuterQuotes(profile::TrimProfileSpace(value)),
        "a written key reads back");
  const profile::ProfileSectionInfo* written_section = before.FindSection(section);
  for (const profile::ProfileEntryInfo& entry : before.entries()) {
    const profile::ProfileSectionInfo& entry_section = before.sections()[entry.section];
    const std::string_view section_name = before.View(entry_section.name);
    const std::string_view entry_key = before.View(entry.key);
    if (written_section != nullptr && before.FindSection(section_name) == written_section &&
        EqualIgnoringAsciiCase(entry_key, key)) {
      continue;
    }
    Check(after.Lookup(section_name, entry_key) == before.Lookup(section_name, entry_key),
          "other keys keep their values");
  }
  const std::string& old_text = before.text();
  size_t prefix = 0;
  while (prefix < old_text.size() && prefix < after_text.size() &&
         old_text[prefix] == after_text[prefix]) {
    ++prefix;
  }
  size_t suffix = 0;
  while (suffix < old_text.size() - prefix && suffix < after_text.size() - prefix &&
         old_text[old_text.size() - 1 - suffix] == after_text[after_text.size() - 1 - suffix]) {
    ++suffix;
  }
  const std::string_view removed =
      std::string_view(old_text).substr(prefix, old_text.size() - prefix - suffix);
  Check(removed.find_first_of("\r\n") == std::string_view::npos, "no old line break removed");
  Check(after_text.compare(0, before.body_begin(), old_text, 0, before.body_begin()) == 0,
        "a byte order mark stays");
}

// The same through the file functions, with the names as C strings.
void CheckFileRoundTrip(const std::string& content, const std::string& section,
                        const std::string& key, const std::string& value, int32_t capacity,
                        bool aged) {
  static const ScratchFile scratch;
  const std::string& path = scratch.path();
  WriteBytes(path, content);
  if (aged) fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));

  const profile::ParsedProfile before(content);
  std::vector<char> out(static_cast<size_t>(capacity) + 1, '#');
  // A UTF-16 file reads as missing.
  auto read = [&](const profile::ParsedProfile& parsed) {
    const int32_t result = orvak::platform::ReadProfileString(section.c_str(), key.c_str(), "dflt",
                                                              out.data(), capacity, path.c_str());
    Check(out[static_cast<size_t>(capacity)] == '#', "a read stays within its buffer");
    if (capacity == 0) return Check(result == 0, "capacity 0 reads nothing");
    const std::string_view expected =
        profile::HasUtf16Bom(parsed.text()) ? "dflt" : parsed.Lookup(section, key).value_or("dflt");
    const size_t length = std::min(expected.size(), static_cast<size_t>(capacity) - 1);
    Check(result == static_cast<int32_t>(length) &&
              std::string_view(out.data(), length) == expected.substr(0, length) &&
              out[length] == '\0',
          "the file read delivers the parsed value");
  };
  read(before);

  const bool storable =
      profile::IsStorableEntry(section, key, value) && !profile::HasUtf16Bom(content);
  const bool written = orvak::platform::WriteProfileString(section.c_str(), key.c_str(),
                                                           value.c_str(), path.c_str());
  Check(written == storable, "a write succeeds exactly when its text is storable");
  std::string expected_text = content;
  if (storable) {
    const std::optional<std::string> edited = profile::ApplyWrite(
        before, profile::TrimProfileSpace(section), profile::TrimProfileSpace(key),
        profile::TrimLeadingProfileSpace(value));
    if (edited) expected_text = *edited;
  }
  Check(ReadBytes(path) == expected_text, "the file holds exactly the edit");
  const profile::ParsedProfile after(expected_text);
  read(after);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  const int32_t capacity = provider.ConsumeIntegralInRange<int32_t>(0, 48);
  const bool aged = provider.ConsumeBool();
  const size_t pick = provider.ConsumeIntegral<uint16_t>();
  const std::string section = provider.ConsumeRandomLengthString(24);
  const std::string key = provider.ConsumeRandomLengthString(24);
  const std::string value = provider.ConsumeRandomLengthString(48);
  const std::string content = provider.ConsumeRemainingBytesAsString();

  const profile::ParsedProfile parsed(content);
  CheckLookupsFindEntries(parsed);
  CheckListings(parsed);
  CheckFirstLookup(content, parsed, section, key);
  if (!parsed.entries().empty()) {
    const profile::ProfileEntryInfo& entry = parsed.entries()[pick % parsed.entries().size()];
    CheckFirstLookup(content, parsed, parsed.View(parsed.sections()[entry.section].name),
                     parsed.View(entry.key));
  }
  if (profile::IsStorableEntry(section, key, value)) {
    const std::string_view section_name = profile::TrimProfileSpace(section);
    const std::string_view key_name = profile::TrimProfileSpace(key);
    const std::string_view stored = profile::TrimLeadingProfileSpace(value);
    const std::optional<std::string> edited =
        profile::ApplyWrite(parsed, section_name, key_name, stored);
    CheckEdit(parsed, edited.value_or(content), section_name, key_name, stored);
  }
  CheckFileRoundTrip(content, UpToNul(section), UpToNul(key), UpToNul(value), capacity, aged);
  return 0;
}
