#include "platform/posix/profile_cache_posix.h"

#include <fcntl.h>
#include <stdint.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "platform/posix/descriptor_posix.h"
#include "platform/posix/huge_pages_posix.h"
#include "platform/posix/retry_posix.h"
#include "platform/posix/system_calls_posix.h"

namespace orvak::platform::profile {
namespace {

// File timestamps come from a clock that advances in ticks of a few
// milliseconds, so an outside edit in the same tick that keeps the size
// would keep the whole stamp. A parsed copy is kept only when the file's
// modification time lies further back than this when the read began: any
// later edit then carries a newer time.
constexpr int64_t kStampSettleNs = 50'000'000;
constexpr size_t kMaxParsedCopies = 16;

// What identifies one version of a file.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modified_ns = 0;

  bool operator==(const FileStamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified_ns == other.modified_ns;
  }
};

FileStamp StampOf(const struct stat& info) {
  return FileStamp{
      info.st_dev, info.st_ino, info.st_size,
      static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

int64_t NowNs() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The most recently used parsed files, newest first.
class ParsedCopies {
 public:
  std::shared_ptr<const ParsedProfile> Find(const std::string& path, const FileStamp& stamp) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = copies_.begin(); it != copies_.end(); ++it) {
      if (it->path != path) continue;
      if (!(it->stamp == stamp)) return nullptr;
      std::rotate(copies_.begin(), it, it + 1);
      return copies_.front().profile;
    }
    return nullptr;
  }

  void Keep(const std::string& path, const FileStamp& stamp,
            std::shared_ptr<const ParsedProfile> profile) {
    std::lock_guard<std::mutex> lock(mutex_);
    EraseLocked(path);
    if (copies_.size() == kMaxParsedCopies) copies_.pop_back();
    copies_.insert(copies_.begin(), Copy{path, stamp, std::move(profile)});
  }

  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    copies_.clear();
    copies_.shrink_to_fit();
  }

 private:
  struct Copy {
    std::string path;
    FileStamp stamp;
    std::shared_ptr<const ParsedProfile> profile;
  };

  void EraseLocked(const std::string& path) {
    copies_.erase(std::remove_if(copies_.begin(), copies_.end(),
                                 [&](const Copy& copy) { return copy.path == path; }),
                  copies_.end());
  }

  std::mutex mutex_;
  std::vector<Copy> copies_;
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
  if (auto copy = copies.Find(path, StampOf(info))) return copy;

  const int64_t read_start_ns = NowNs();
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
  const FileStamp stamp = StampOf(before);
  if (stamp == StampOf(after) && stamp.modified_ns < read_start_ns - kStampSettleNs) {
    copies.Keep(path, stamp, profile);
  }
  return profile;
}

}  // namespace orvak::platform::profile
