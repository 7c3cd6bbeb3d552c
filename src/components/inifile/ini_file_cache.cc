// Cache mode of the INI store: selection, load, lookup, update, close and
// flush.
#include <string.h>

#include <exception>
#include <string>
#include <string_view>

#include "components/inifile/ini_file_component.h"
#include "platform/profile.h"
#include "runtime/path_functions.h"

namespace orvak {
namespace {

// A key of this many characters or more cannot be held by a record.
constexpr size_t kCacheKeyLimit = sizeof(KeyValueRecord::key);

struct FileState {
  bool exists = false;
  platform::FileStamp stamp;
};

FileState StateOf(const char* path) {
  FileState state;
  state.exists = platform::GetFileStamp(path, &state.stamp);
  return state;
}

bool SameState(const FileState& a, const FileState& b) {
  return a.exists == b.exists && (!a.exists || a.stamp == b.stamp);
}

}  // namespace

bool IniFileComponent::NamesSelectedFile(const char* name) {
  return name != nullptr && EqualsTrimmedNoCase(*this, ID_INI_STORE, name, file_name_) != 0;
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
  try {
    cache.Load(*text, size != kTextFileFailure ? size : 0);
  } catch (...) {
    text->Close();
    throw;
  }
  text->Close();
  return true;
}

// The file is loaded by its full path, the one a flush writes, so that the
// text file component's own root path plays no part. Its state before and
// after the read tells a flush whether the file changed since.
void IniFileComponent::LoadCache(const char* full_path) {
  ClearCache();
  load_failed_ = false;
  const FileState before = StateOf(full_path);
  loaded_file_existed_ = before.exists;
  loaded_stamp_ = before.stamp;
  loaded_stamp_known_ = true;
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
  loaded_stamp_known_ = SameState(before, StateOf(full_path));
}

int32_t IniFileComponent::CacheLookup(const char* key, char* out, int32_t capacity) {
  if (key == nullptr) return 0;
  std::string_view value;
  try {
    if (!cache_.Lookup(section_name_, key, &value)) return 0;
  } catch (const std::exception&) {
    return 0;  // no memory for the section's index
  }
  if (out == nullptr || capacity <= 0 || value.size() >= static_cast<size_t>(capacity)) return 0;
  memcpy(out, value.data(), value.size());
  out[value.size()] = '\0';
  return 1;
}

// An empty key would match the records of comment lines and lines without
// '=', and overwrite them: it stores nothing. Values are held whole, so a
// long (or long enciphered) value is never stored as an empty one.
int32_t IniFileComponent::CacheUpdate(const char* key, const char* value) {
  if (key == nullptr || value == nullptr) return 0;
  if (strlen(key) >= kCacheKeyLimit || ini::TrimSpaces(key).empty()) return 0;
  return ChangeCache([&] {
    cache_.Set(section_name_, key, value);
    return true;
  });
}

int32_t IniFileComponent::CloseFile() {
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
  if (!written) return 0;
  ClearCache();
  return 1;
}

// Unchanged since the load: the cache is the file. Changed: what the file
// holds now, read again under the lock, with this cache's own changes.
bool IniFileComponent::ProduceFlushedFile(const platform::ByteSink& write) {
  const FileState now = StateOf(file_name_);
  const FileState loaded{loaded_file_existed_, loaded_stamp_};
  if (loaded_stamp_known_ && SameState(now, loaded)) return cache_.Serialize(write);
  ini::IniCache current;
  if (now.exists && !ReadIntoCache(file_name_, current)) return false;
  current.Replay(cache_);
  return current.Serialize(write);
}

}  // namespace orvak
