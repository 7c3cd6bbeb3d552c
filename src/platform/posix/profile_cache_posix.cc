#include "platform/posix/profile_cache_posix.h"

#include <stdint.h>

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "base/mutex.h"
#include "os/huge_pages.h"
#include "os/posix/descriptor_posix.h"
#include "os/posix/retry_posix.h"
#include "os/posix/system_calls_posix.h"
#include "platform/file_version.h"
#include "platform/posix/file_version_posix.h"

namespace orvak::platform::profile {
namespace {

constexpr size_t kMaxParsedCopies = 16;

// The most recently used parsed files, newest first.
class ParsedCopies {
 public:
  std::shared_ptr<const ParsedProfile> Find(const std::string& path, const FileVersion& version) {
    MutexLock lock(&mutex_);
    for (auto it = copies_.begin(); it != copies_.end(); ++it) {
      if (it->path != path) continue;
      if (it->version != version) return nullptr;
      std::rotate(copies_.begin(), it, it + 1);
      return copies_.front().profile;
    }
    return nullptr;
  }

  void Keep(const std::string& path, const FileVersion& version,
            std::shared_ptr<const ParsedProfile> profile) {
    MutexLock lock(&mutex_);
    EraseLocked(path);
    if (copies_.size() == kMaxParsedCopies) copies_.pop_back();
    copies_.insert(copies_.begin(), Copy{path, version, std::move(profile)});
  }

  void Clear() {
    MutexLock lock(&mutex_);
    copies_.clear();
    copies_.shrink_to_fit();
  }

 private:
  struct Copy {
    std::string path;
    FileVersion version;
    std::shared_ptr<const ParsedProfile> profile;
  };

  void EraseLocked(const std::string& path) ORVAK_REQUIRES(mutex_) {
    copies_.erase(std::remove_if(copies_.begin(), copies_.end(),
                                 [&](const Copy& copy) { return copy.path == path; }),
                  copies_.end());
  }

  Mutex mutex_;
  std::vector<Copy> copies_ ORVAK_GUARDED_BY(mutex_);
};

// Never destroyed: a host's own static destructors may still release a
// component, and so read a configuration, after this module's static
// objects are gone. The module empties it at detach instead
// (DropParsedCopies), so that unloading it leaves nothing behind.
ParsedCopies& Copies() {
  alignas(ParsedCopies) static unsigned char storage[sizeof(ParsedCopies)];
  static ParsedCopies* const copies = new (storage) ParsedCopies();
  return *copies;
}

}  // namespace

void DropParsedCopies() { Copies().Clear(); }

std::shared_ptr<const ParsedProfile> LoadProfile(const std::string& path) {
  if (path.empty()) return nullptr;
  struct stat info;
  if (sys::Call(sys::Calls().stat, path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return nullptr;
  }
  ParsedCopies& copies = Copies();
  if (auto copy = copies.Find(path, VersionOfStatus(info))) return copy;

  const int64_t read_start = FileClockNow();
  UniqueFd fd(
      sys::Call(sys::Calls().open, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, mode_t{0}));
  struct stat before;
  if (fd.get() < 0 || sys::Call(sys::Calls().fstat, fd.get(), &before) != 0 ||
      !S_ISREG(before.st_mode)) {
    return nullptr;
  }
  std::string text;
  // Room for the bytes up front, in huge pages when they are many.
  text.reserve(static_cast<size_t>(std::max<off_t>(before.st_size, 0)));
  PreferHugePages(text.data(), text.capacity());
  struct stat after;
  if (ReadToEnd(fd.get(), before.st_size, &text) != 0 ||
      sys::Call(sys::Calls().fstat, fd.get(), &after) != 0 || HasUtf16Bom(text)) {
    return nullptr;
  }
  auto profile = std::make_shared<const ParsedProfile>(std::move(text));
  // Kept only when the file had settled when the read began, so that an
  // edit made after the read can never carry the version that was read.
  const FileVersion version = VersionOfStatus(before);
  if (version == VersionOfStatus(after) && IsSettled(version, read_start)) {
    copies.Keep(path, version, profile);
  }
  return profile;
}

}  // namespace orvak::platform::profile
