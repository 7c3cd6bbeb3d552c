#include "platform/profile.h"

#include <string.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "os/posix/native_path_posix.h"
#include "platform/posix/profile_cache_posix.h"
#include "platform/posix/profile_file_posix.h"
#include "platform/profile_parser.h"

namespace orvak::platform {
namespace {

int32_t CopyOut(std::string_view text, char* out, int32_t capacity) {
  if (out == nullptr || capacity <= 0) return 0;
  const size_t length = std::min(text.size(), static_cast<size_t>(capacity) - 1);
  memcpy(out, text.data(), length);
  out[length] = '\0';
  return static_cast<int32_t>(length);
}

// The file's name for the system; "" (no file) when it is null or longer
// than any path the system takes.
std::string ProfilePath(const char* file) {
  if (file == nullptr) return std::string();
  const NativePath path(file);
  return path.ok() ? std::string(path.c_str()) : std::string();
}

// The default as Windows delivers it: trailing spaces (only 0x20) dropped,
// then one pair of outer quotes.
std::string_view DefaultText(const char* default_value) {
  std::string_view text = default_value == nullptr ? "" : default_value;
  const size_t last = text.find_last_not_of(' ');
  text = text.substr(0, last == std::string_view::npos ? 0 : last + 1);
  return profile::StripOuterQuotes(text);
}

// Copies the value of key into out when it is there, and says whether it
// was. A file that cannot be read (or no memory for its text) has no value.
bool CopyValue(const char* section, const char* key, const char* file, char* out, int32_t capacity,
               int32_t* copied) {
  if (section == nullptr || key == nullptr) return false;
  try {
    const std::shared_ptr<const profile::ParsedProfile> parsed =
        profile::LoadProfile(ProfilePath(file));
    if (parsed == nullptr) return false;
    // Quotes go before the cut, so a quoted value that fits exactly is
    // delivered whole.
    const std::optional<std::string_view> value = parsed->Lookup(section, key);
    if (!value) return false;
    *copied = CopyOut(*value, out, capacity);
    return true;
  } catch (const std::exception&) {
    // No exception reaches the callers' component slots.
    return false;
  }
}

// Runs one rewrite; no exception leaves it (the lock and any temporary file
// went with the unwinding, the file keeps its old content).
template <typename Change>
bool Rewrite(Change rewrite) {
  try {
    return rewrite();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

int32_t ReadProfileString(const char* section, const char* key, const char* default_value,
                          char* out, int32_t capacity, const char* file) {
  if (out == nullptr || capacity <= 0) return 0;
  if (section == nullptr || key == nullptr) return CopyOut("", out, capacity);
  int32_t copied = 0;
  if (CopyValue(section, key, file, out, capacity, &copied)) return copied;
  return CopyOut(DefaultText(default_value), out, capacity);
}

int32_t ReadProfileValue(const char* section, const char* key, char* out, int32_t capacity,
                         const char* file, bool* found) {
  int32_t copied = 0;
  const bool there = CopyValue(section, key, file, out, capacity, &copied);
  if (found != nullptr) *found = there;
  return there ? copied : CopyOut("", out, capacity);
}

bool WriteProfileString(const char* section, const char* key, const char* value, const char* file) {
  if (section == nullptr || key == nullptr || value == nullptr) return false;
  if (!profile::IsStorableEntry(section, key, value)) return false;
  return Rewrite([&] {
    return profile::UpdateProfile(ProfilePath(file), profile::TrimProfileSpace(section),
                                  profile::TrimProfileSpace(key),
                                  profile::TrimLeadingProfileSpace(value));
  });
}

bool DeleteProfileKey(const char* section, const char* key, const char* file) {
  if (section == nullptr || key == nullptr) return false;
  return Rewrite([&] {
    return profile::RemoveProfileKey(ProfilePath(file), profile::TrimProfileSpace(section),
                                     profile::TrimProfileSpace(key));
  });
}

bool EditProfileFile(const char* file, const std::function<bool(std::string& content)>& edit) {
  if (!edit) return false;
  return Rewrite([&] { return profile::EditFile(ProfilePath(file), edit); });
}

bool RewriteProfileFile(const char* file,
                        const std::function<bool(const ByteSink& write)>& produce) {
  if (!produce) return false;
  return Rewrite([&] { return profile::RewriteFile(ProfilePath(file), produce); });
}

void DropProfileCache() { profile::DropParsedCopies(); }

}  // namespace orvak::platform
