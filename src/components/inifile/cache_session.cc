// Cache mode of the INI store: selection, load, lookup, update, close and
// flush.
#include "components/inifile/cache_session.h"

#include <string.h>

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>

#include "base/bounded_string.h"
#include "components/inifile/ini_messages.h"
#include "components/inifile/opened_text_file.h"
#include "components/inifile/refused_write.h"
#include "orvak/ids.h"
#include "orvak/ini_store.h"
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
bool CacheSession::NamesLoadedFile(const char* name) {
  if (name == nullptr) return false;
  if (platform::kFileNamesIgnoreCase) {
    return EqualsTrimmedNoCase(services_, ID_INI_STORE, name, loaded_path_) != 0;
  }
  return strcmp(name, loaded_path_) == 0 || SameExistingFile(name, loaded_path_);
}

bool CacheSession::Holds(const char* name) { return Active() && NamesLoadedFile(name); }

void CacheSession::Select(const char* name, const char* full_path) {
  if (Holds(name)) return;
  if (loaded_) Close();
  Load(full_path);
  loaded_ = true;
}

void CacheSession::Clear() {
  document_.Clear();
  dirty_ = false;
}

bool CacheSession::ReadFile(const char* full_path, ini::IniDocument& document) {
  const OpenedTextFile opened(services_, full_path);
  ITextFile* text = opened.file();
  if (text == nullptr) return false;
  const uint32_t size = text->GetSize();
  return document.Load(*text, size != kTextFileFailure ? size : 0);
}

// The file is loaded by its full path, the one a flush writes, so that the
// text file component's own root path plays no part. Its version before
// and after the read tells a flush whether the file changed since.
void CacheSession::Load(const char* full_path) {
  Clear();
  CopyString(loaded_path_, kMaxPathBuffer, full_path);
  load_failed_ = false;
  loaded_version_ = platform::GetFileVersion(full_path);
  loaded_version_known_ = true;
  if (!PathExists(ID_INI_STORE, full_path, 0)) return;
  bool read = false;
  try {
    read = ReadFile(full_path, document_);
  } catch (const std::exception&) {
    read = false;
  }
  if (!read) {
    document_.Clear();
    load_failed_ = true;
    return;
  }
  if (!document_.is_text()) log_.Error(ini_text::kNotText, full_path);
  loaded_version_known_ = loaded_version_ == platform::GetFileVersion(full_path);
}

// A change of the document needs a loaded file that holds text: otherwise
// the next load would drop the change, or the flush would write it into a
// file that is no text.
bool CacheSession::Changeable() {
  if (!loaded_) {
    log_.Error("%s", ini_text::kNothingLoaded);
    return false;
  }
  if (!document_.is_text()) {
    log_.Error(ini_text::kNotTextUnchanged, loaded_path_);
    return false;
  }
  return true;
}

// A value longer than out is cut to fit it, as the profile read of direct
// mode cuts it, so that a long value reads alike in both modes: found, and
// too long for the working buffers behind out.
int32_t CacheSession::Lookup(const char* section, const char* key, char* out, int32_t capacity) {
  if (key == nullptr || out == nullptr || capacity <= 0) return 0;
  std::string_view value;
  try {
    if (!document_.Lookup(section, key, &value)) return 0;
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
int32_t CacheSession::Update(const char* section, const char* key, const char* value_text) {
  if (key == nullptr || value_text == nullptr) return 0;
  if (strlen(key) >= kCacheKeyLimit || !Changeable()) return 0;
  try {
    if (document_.Set(section, key, value_text)) dirty_ = true;
  } catch (const std::exception&) {
    return 0;  // no memory for it
  }
  return 1;
}

int32_t CacheSession::Close() {
  if (!Active()) return 0;
  loaded_ = false;
  return dirty_ ? Flush() : 1;
}

// The file is replaced atomically under the profile writers' lock; when
// another writer changed it since the load, the session's own changes are
// applied on top of what it holds now instead of overwriting it.
int32_t CacheSession::Flush() {
  if (load_failed_) return 0;
  const bool written = platform::RewriteProfileFile(
      loaded_path_,
      [this](const platform::ByteSink& write) { return ProduceFlushedFile(write); });
  if (!written) {
    ReportRefusedWrite(log_, registry_path_, loaded_path_);
    return 0;
  }
  Clear();
  return 1;
}

// Unchanged since the load: the document is the file. Changed: what the
// file holds now, read again under the lock, with this session's own
// changes; a file that no longer holds text is not written.
bool CacheSession::ProduceFlushedFile(const platform::ByteSink& write) {
  const platform::FileVersion now = platform::GetFileVersion(loaded_path_);
  if (loaded_version_known_ && now == loaded_version_) return document_.Serialize(write);
  ini::IniDocument current;
  if (now.exists && !ReadFile(loaded_path_, current)) return false;
  if (!current.is_text()) {
    log_.Error(ini_text::kNotTextUnchanged, loaded_path_);
    return false;
  }
  current.Replay(document_);
  return current.Serialize(write);
}

}  // namespace orvak
