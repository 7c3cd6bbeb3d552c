#include "platform/profile.h"

#include <string.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/native_path_posix.h"
#include "platform/posix/profile_cache_posix.h"
#include "platform/posix/profile_file_posix.h"
#include "platform/posix/profile_parser_posix.h"

namespace orvak::platform {
namespace {

int32_t CopyOut(std::string_view text, char* out, int32_t capacity) {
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

}  // namespace

int32_t ReadProfileString(const char* section, const char* key, const char* default_value,
                          char* out, int32_t capacity, const char* file) {
  if (out == nullptr || capacity <= 0) return 0;
  if (section == nullptr || key == nullptr) return CopyOut("", out, capacity);
  try {
    const std::shared_ptr<const profile::ParsedProfile> parsed =
        profile::LoadProfile(ProfilePath(file));
    if (parsed != nullptr) {
      // Quotes go before the cut, so a quoted value that fits exactly is
      // delivered whole.
      const std::optional<std::string_view> value = parsed->Lookup(section, key);
      if (value) return CopyOut(*value, out, capacity);
    }
  } catch (const std::exception&) {
    // No memory for the file's text: it reads as unreadable, and no
    // exception reaches the callers' component slots.
  }
  return CopyOut(DefaultText(default_value), out, capacity);
}

bool WriteProfileString(const char* section, const char* key, const char* value, const char* file) {
  if (section == nullptr || key == nullptr || value == nullptr) return false;
  if (!profile::IsStorableEntry(section, key, value)) return false;
  try {
    return profile::UpdateProfile(ProfilePath(file), profile::TrimProfileSpace(section),
                                  profile::TrimProfileSpace(key),
                                  profile::TrimLeadingProfileSpace(value));
  } catch (const std::exception&) {
    // The temporary file and the lock went with the unwinding; the file
    // keeps its old content.
    return false;
  }
}

void DropProfileCache() { profile::DropParsedCopies(); }

}  // namespace orvak::platform
