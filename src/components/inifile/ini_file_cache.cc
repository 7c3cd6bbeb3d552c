// Cache mode of the INI store: selection, load, lookup, update, close and
// flush.
#include <string.h>

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>

#include "components/inifile/ini_file_component.h"
#include "components/inifile/ini_messages.h"
#include "platform/file_version.h"
#include "platform/path_rules.h"
#include "platform/profile.h"
#include "runtime/path_functions.h"

namespace orvak {
namespace {

// A key of this many characters or more cannot be held by a record.
constexpr size_t kCacheKeyLimit = sizeof(KeyValueRecord::key);

// Both absolute names lead to one existing file (a link, or another
// spelling of the path).
bool SameExistingFile(const char* a, const char* b) {
  return platform::IsAbsolutePath(a) &&
         platform::GetFileVersion(a).SameFileAs(platform::GetFileVersion(b));
}

}  // namespace

// Windows: names match ignoring case and surrounding spaces, as the
// system's do. Linux: the name must be the full path byte for byte, or
// lead to the same file; names that differ in case are other files there.
// A relative name never names the selected file.
bool IniFileComponent::NamesSelectedFile(const char* name) {
  if (name == nullptr) return false;
  if (platform::kFileNamesIgnoreCase) {
    return EqualsTrimmedNoCase(*this, ID_INI_STORE, name, file_name_) != 0;
  }
  return strcmp(name, file_name_) == 0 || SameExistingFile(name, file_name_);
}

void IniFileComponent::SelectCachedFile(const char* name, const char* full_path) {
  if (loaded_ != 0 && NamesSelectedFile(name)) return;
  if (loaded_ != 0) CloseFile();
  LoadCache(full_path);
  loaded_ = 1;
}

void IniFileComponent::ClearCache() {
  cache_.Clear();
  dirty_ = 0;
}

bool IniFileComponent::ReadIntoCache(const char* full_path, ini::IniCache& cache) {
  ITextFile* text = nullptr;
  if (!GetTextFileService(&text, nullptr)) return false;
  if (!text->OpenRead(full_path)) {
    text->Close();
    return false;
  }
  const uint32_t size = text->GetSize();
  bool read = false;
  try {
    read = cache.Load(*text, size != kTextFileFailure ? size : 0);
  } catch (...) {
    text->Close();
    throw;
  }
  text->Close();
  return read;
}

// The file is loaded by its full path, the one a flush writes, so that the
// text file component's own root path plays no part. Its version before
// and after the read tells a flush whether the file changed since.
void IniFileComponent::LoadCache(const char* full_path) {
  ClearCache();
  load_failed_ = false;
  loaded_version_ = platform::GetFileVersion(full_path);
  loaded_version_known_ = true;
  if (!PathExists(ID_INI_STORE, full_path, 0)) return;
  bool read = false;
  try {
    read = ReadIntoCache(full_path, cache_);
  } catch (const std::exception&) {
    read = false;
  }
  if (!read) {
    cache_.Clear();
    load_failed_ = true;
    return;
  }
  if (!cache_.is_text()) log_.Error(ini_text::kNotText, full_path);
  loaded_version_known_ = loaded_version_ == platform::GetFileVersion(full_path);
}

// A change of the cache needs a loaded file that holds text: otherwise the
// next load would drop the change, or the flush would write it into a file
// that is no text.
bool IniFileComponent::CacheChangeable() {
  if (loaded_ == 0) {
    log_.Error("%s", ini_text::kNothingLoaded);
    return false;
  }
  if (!cache_.is_text()) {
    log_.Error(ini_text::kNotTextUnchanged, file_name_);
    return false;
  }
  return true;
}

// A value longer than out is cut to fit it, as the profile read of direct
// mode cuts it, so that a long value reads alike in both modes: found, and
// too long for the working buffers behind out.
int32_t IniFileComponent::CacheLookup(const char* key, char* out, int32_t capacity) {
  if (key == nullptr || out == nullptr || capacity <= 0) return 0;
  std::string_view value;
  try {
    if (!cache_.Lookup(section_name_, key, &value)) return 0;
  } catch (const std::exception&) {
    return 0;  // no memory for the section's index
  }
  const size_t length = std::min(value.size(), static_cast<size_t>(capacity) - 1);
  if (length > 0) memcpy(out, value.data(), length);
  out[length] = '\0';
  return 1;
}

// value_text is the value as the line holds it (quoted where a read would
// lose something of it), so either mode reads it back. A value stored so
// already changes nothing.
int32_t IniFileComponent::CacheUpdate(const char* key, const char* value_text) {
  if (key == nullptr || value_text == nullptr) return 0;
  if (strlen(key) >= kCacheKeyLimit || !CacheChangeable()) return 0;
  try {
    if (cache_.Set(section_name_, key, value_text)) dirty_ = 1;
  } catch (const std::exception&) {
    return 0;  // no memory for it
  }
  return 1;
}

int32_t IniFileComponent::CloseFile() noexcept {
  if (cache_mode_ == 0 || loaded_ == 0) return 0;
  loaded_ = 0;
  return dirty_ != 0 ? FlushCache() : 1;
}

// The file is replaced atomically under the profile writers' lock; when
// another writer changed it since the load, the cache's own changes are
// applied on top of what it holds now instead of overwriting it.
int32_t IniFileComponent::FlushCache() {
  if (load_failed_) return 0;
  const bool written = platform::RewriteProfileFile(
      file_name_, [this](const platform::ByteSink& write) { return ProduceFlushedFile(write); });
  if (!written) {
    ReportRefusedWrite(file_name_);
    return 0;
  }
  ClearCache();
  return 1;
}

// Unchanged since the load: the cache is the file. Changed: what the file
// holds now, read again under the lock, with this cache's own changes; a
// file that no longer holds text is not written.
bool IniFileComponent::ProduceFlushedFile(const platform::ByteSink& write) {
  const platform::FileVersion now = platform::GetFileVersion(file_name_);
  if (loaded_version_known_ && now == loaded_version_) return cache_.Serialize(write);
  ini::IniCache current;
  if (now.exists && !ReadIntoCache(file_name_, current)) return false;
  if (!current.is_text()) {
    log_.Error(ini_text::kNotTextUnchanged, file_name_);
    return false;
  }
  current.Replay(cache_);
  return current.Serialize(write);
}

}  // namespace orvak
