#include "platform/profile_snapshot.h"

#include <memory>
#include <optional>

#include "os/posix/descriptor_posix.h"
#include "os/posix/native_path_posix.h"
#include "os/posix/system_calls_posix.h"
#include "platform/posix/file_version_posix.h"
#include "platform/profile_parser.h"

namespace orvak::platform {
namespace {

// The default as ReadProfileString delivers it: trailing spaces (only 0x20)
// dropped, then one pair of outer quotes.
std::string_view DefaultText(const char* default_value) {
  std::string_view text = default_value;
  const size_t last = text.find_last_not_of(' ');
  text = text.substr(0, last == std::string_view::npos ? 0 : last + 1);
  return profile::StripOuterQuotes(text);
}

class ParsedSnapshot final : public ProfileSnapshot {
 public:
  ParsedSnapshot(std::string path, const FileVersion& version, bool whole,
                 std::unique_ptr<const profile::ParsedProfile> parsed)
      : ProfileSnapshot(std::move(path), version, whole), parsed_(std::move(parsed)) {}

  std::string_view Value(const char* section, const char* key, const char* default_value,
                         std::string* /*scratch*/) const override {
    if (parsed_ != nullptr) {
      const std::optional<std::string_view> value = parsed_->Lookup(section, key);
      if (value) return *value;
    }
    return DefaultText(default_value);
  }

 private:
  // Null when the file is missing, cannot be read or is not narrow text.
  const std::unique_ptr<const profile::ParsedProfile> parsed_;
};

}  // namespace

// The version is the one of the opened file before its bytes were read;
// without an opened file, what a look at the name finds.
std::shared_ptr<const ProfileSnapshot> TakeProfileSnapshot(const char* path) {
  const NativePath native(path);
  if (!native.ok()) return std::make_shared<ParsedSnapshot>(path, FileVersion(), true, nullptr);
  UniqueFd fd(
      sys::Call(sys::Calls().open, native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, mode_t{0}));
  struct stat before;
  if (!fd.valid() || sys::Call(sys::Calls().fstat, fd.get(), &before) != 0) {
    return std::make_shared<ParsedSnapshot>(path, GetFileVersion(path), true, nullptr);
  }
  const FileVersion version = VersionOfStatus(before);
  if (!S_ISREG(before.st_mode)) {
    return std::make_shared<ParsedSnapshot>(path, version, true, nullptr);
  }
  std::string text;
  struct stat after;
  if (ReadToEnd(fd.get(), before.st_size, &text) != 0 ||
      sys::Call(sys::Calls().fstat, fd.get(), &after) != 0) {
    return std::make_shared<ParsedSnapshot>(path, version, false, nullptr);
  }
  const bool whole = VersionOfStatus(after) == version;
  if (profile::HasUtf16Bom(text)) {
    return std::make_shared<ParsedSnapshot>(path, version, whole, nullptr);
  }
  return std::make_shared<ParsedSnapshot>(
      path, version, whole, std::make_unique<const profile::ParsedProfile>(std::move(text)));
}

}  // namespace orvak::platform
