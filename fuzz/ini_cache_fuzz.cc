// Fuzzes the INI store's cache on arbitrary file bytes: its loader, its
// lookups against the Linux direct read, and one change with its flush.
// Aborts when a property fails:
// - a flush without a change gives the file's bytes back exactly;
// - every key of every section a direct read reaches reads alike from the
//   cache;
// - after a storable write, both readers read the value back, every other
//   key reads as before, and the file differs from the old one in one line
//   (replaced or added; two for a new section);
// - a deletion of a key takes exactly one whole line out of the file;
// - the change applied once more on the unchanged file (as a flush does
//   when another writer changed it) gives the same bytes.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "components/inifile/ini_document.h"
#include "components/inifile/stored_text.h"
#include "fuzzer/FuzzedDataProvider.h"
#include "platform/profile_parser.h"
#include "platform/profile_text.h"

namespace {

namespace profile = orvak::platform::profile;
using orvak::ini::IniDocument;

void Check(bool condition, const char* what) {
  if (!condition) {
    fprintf(stderr, "property failed: %s\n", what);
    abort();
  }
}

std::optional<std::string> CacheRead(IniDocument& cache, std::string_view section,
                                     std::string_view key) {
  std::string_view value;
  if (!cache.Lookup(section, key, &value)) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> DirectRead(const profile::ParsedProfile& parsed,
                                      std::string_view section, std::string_view key) {
  const std::optional<std::string_view> value = parsed.Lookup(section, key);
  if (!value) return std::nullopt;
  return std::string(*value);
}

// The names a direct read reaches, at most 64 of them.
std::vector<std::pair<std::string, std::string>> Reachable(const profile::ParsedProfile& parsed) {
  std::vector<std::pair<std::string, std::string>> names;
  for (const std::string& section : parsed.SectionNames()) {
    for (const std::string& key : parsed.KeyNames(section)) {
      if (names.size() == 64) return names;
      names.emplace_back(section, key);
    }
  }
  return names;
}

// The lines of text, each with its break.
std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find_first_of("\r\n", begin);
    end = end == std::string_view::npos ? text.size() : end + profile::LineBreakLength(text, end);
    lines.push_back(text.substr(begin, end - begin));
    begin = end;
  }
  return lines;
}

// after is before without one of before's lines.
bool OneLineRemoved(std::string_view before, std::string_view after) {
  size_t offset = 0;
  for (const std::string_view line : LinesOf(before)) {
    if (after.size() + line.size() == before.size() &&
        after.substr(0, offset) == before.substr(0, offset) &&
        after.substr(offset) == before.substr(offset + line.size())) {
      return true;
    }
    offset += line.size();
  }
  return false;
}

// after is before with one line replaced, or with count lines added at one
// place (a last line without a break that lines follow gets one).
bool LinesChanged(std::string_view before, std::string_view after, size_t count) {
  const size_t bom = profile::Utf8BomLength(before);
  const std::vector<std::string_view> lines = LinesOf(before.substr(bom));
  size_t head = bom;
  for (size_t i = 0; i <= lines.size(); ++i) {
    const size_t rest = before.size() - head;
    if (after.size() >= head + rest && after.substr(0, head) == before.substr(0, head) &&
        after.substr(after.size() - rest) == before.substr(head)) {
      std::string_view middle = after.substr(head, after.size() - head - rest);
      if (i == lines.size() && i > 0 &&
          lines.back().find_first_of("\r\n") == std::string_view::npos) {
        const size_t own = profile::LineBreakLength(middle, 0);
        if (own == 0) return false;
        middle.remove_prefix(own);
      }
      const std::vector<std::string_view> added = LinesOf(middle);
      bool whole = added.size() == count;
      for (const std::string_view line : added) {
        whole = whole && line.find_first_of("\r\n") != std::string_view::npos;
      }
      if (whole) return true;
    }
    if (i < lines.size() && count == 1) {
      // Line i replaced, keeping its break.
      const std::string_view line = lines[i];
      const size_t text = line.find_first_of("\r\n");
      const std::string_view line_break =
          text == std::string_view::npos ? std::string_view() : line.substr(text);
      const size_t tail = before.size() - head - line.size();
      if (after.size() >= head + tail && after.substr(0, head) == before.substr(0, head) &&
          after.substr(after.size() - tail) == before.substr(head + line.size())) {
        const std::string_view middle = after.substr(head, after.size() - head - tail);
        if (middle.size() >= line_break.size() &&
            middle.substr(middle.size() - line_break.size()) == line_break &&
            middle.substr(0, middle.size() - line_break.size()).find_first_of("\r\n") ==
                std::string_view::npos) {
          return true;
        }
      }
    }
    if (i < lines.size()) head += lines[i].size();
  }
  return false;
}

// The change applied once more on a fresh load of content gives the same
// bytes as the cache that made it.
void CheckReplay(std::string_view content, const IniDocument& changed) {
  IniDocument again;
  again.LoadText(content);
  again.Replay(changed);
  Check(again.ToText() == changed.ToText(), "a replayed change gives the same file");
}

void Write(std::string_view content, IniDocument& cache, const profile::ParsedProfile& parsed,
           const std::string& section, const std::string& key, const std::string& value) {
  char stored[512];
  if (!orvak::ProfileValueText(value.c_str(), stored, sizeof(stored))) return;
  const bool existed = parsed.FindSection(section) != nullptr;
  const bool changed = cache.Set(section, key, stored);
  const std::string text = cache.ToText();
  Check(changed || text == content, "a write that changes nothing keeps the file");
  Check(!changed || LinesChanged(content, text, existed ? 1 : 2),
        "a write changes one line (a new section adds two)");
  const profile::ParsedProfile reparsed(text);
  Check(DirectRead(reparsed, section, key) == value, "a direct read gives the written value");
  IniDocument reloaded;
  reloaded.LoadText(text);
  Check(CacheRead(reloaded, section, key) == value, "the cache reads the written value back");
  for (const auto& [s, k] : Reachable(parsed)) {
    if (profile::SameProfileName(s, profile::TrimProfileSpace(section)) &&
        profile::SameProfileName(k, profile::TrimProfileSpace(key))) {
      continue;
    }
    Check(DirectRead(reparsed, s, k) == DirectRead(parsed, s, k), "other keys read as before");
  }
  CheckReplay(content, cache);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  const uint8_t operation = provider.ConsumeIntegral<uint8_t>();
  const std::string section = provider.ConsumeRandomLengthString(24);
  const std::string key = provider.ConsumeRandomLengthString(24);
  const std::string value = provider.ConsumeRandomLengthString(48);
  const std::string content = provider.ConsumeRemainingBytesAsString();

  IniDocument cache;
  cache.LoadText(content);
  Check(cache.ToText() == content, "a flush without a change gives the same bytes");
  if (!cache.is_text()) return 0;

  const profile::ParsedProfile parsed(content);
  for (const auto& [s, k] : Reachable(parsed)) {
    Check(CacheRead(cache, s, k) == DirectRead(parsed, s, k), "the cache reads as a direct read");
  }
  Check(CacheRead(cache, section, key) == DirectRead(parsed, section, key),
        "the cache reads the fuzzed names as a direct read");

  switch (operation % 4) {
    case 0:
      if (profile::IsStorableEntry(section, key, value)) {
        Write(content, cache, parsed, section, key, value);
      }
      break;
    case 1:
      if (cache.DeleteKey(section, key)) {
        Check(OneLineRemoved(content, cache.ToText()), "a deletion takes one whole line");
        CheckReplay(content, cache);
      } else {
        Check(cache.ToText() == content, "a deletion of a missing key keeps the file");
      }
      break;
    case 2:
      if (cache.ClearSection(section, (operation & 4) != 0)) {
        const profile::ParsedProfile cleared(cache.ToText());
        Check(!DirectRead(cleared, section, key), "a cleared section holds no key");
        CheckReplay(content, cache);
      }
      break;
    default:
      if (profile::IsStorableSection(key) && cache.CopySection(section, key)) {
        const profile::ParsedProfile copied(cache.ToText());
        for (const std::string& name : parsed.KeyNames(section)) {
          Check(DirectRead(copied, key, name) == DirectRead(parsed, section, name),
                "a copied section reads as its source");
        }
        CheckReplay(content, cache);
      }
      break;
  }
  return 0;
}
