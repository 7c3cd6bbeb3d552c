// The version of a file, as the system describes it: which file the name
// leads to (volume and file number, following symbolic links), its size,
// the time of its last write and the time of its last change of any kind
// (content or attributes; a time no program can set back). A new file
// renamed over the name, a rewrite in place, a change of size and an edit
// that keeps the size and sets the write time back each give another
// version, so a reader that kept the version of what it read can tell
// whether the file changed since.
//
// File times come from a clock that advances in ticks, so two changes in
// one tick that keep the size keep the whole version: a cache should trust
// a version only once its change time lies a few ticks in the past
// (IsSettled).
//
// Thread safety: any thread.
#ifndef ORVAK_PLATFORM_FILE_VERSION_H_
#define ORVAK_PLATFORM_FILE_VERSION_H_

#include <stdint.h>

namespace orvak::platform {

struct FileVersion {
  // False when the name leads to no file that can be examined; the other
  // fields are then zero.
  bool exists = false;
  uint64_t volume = 0;
  uint64_t index = 0;
  uint64_t size = 0;
  // Linux: nanoseconds; Windows: FILETIME units; both on the clock of
  // FileClockNow.
  int64_t modified = 0;
  // The inode's (Linux) or the file's (Windows) change time, likewise; 0
  // where the file system keeps none.
  int64_t changed = 0;

  // True when both name one existing file, whatever its content.
  bool SameFileAs(const FileVersion& other) const {
    return exists && other.exists && volume == other.volume && index == other.index;
  }
};

inline bool operator==(const FileVersion& a, const FileVersion& b) {
  return a.exists == b.exists && a.volume == b.volume && a.index == b.index && a.size == b.size &&
         a.modified == b.modified && a.changed == b.changed;
}
inline bool operator!=(const FileVersion& a, const FileVersion& b) { return !(a == b); }

// The version of the file (or directory) at path, following symbolic
// links. Linux: one stat; '\' is accepted as a separator. Windows: the
// file is opened for its attributes only, sharing everything. A missing
// file, one that cannot be examined and a null path give exists = false.
FileVersion GetFileVersion(const char* path);

// The current time, on the clock and in the units of FileVersion::changed.
int64_t FileClockNow();
// How many units of that clock make a millisecond.
extern const int64_t kFileClockUnitsPerMs;

// How far back the last change of a file must lie before a cache trusts
// its version: a few ticks of the file clock.
constexpr int64_t kSettleMs = 50;

// True when the later of version's change and write times lies more than
// kSettleMs before now (a time from FileClockNow). The write time counts
// where a file system keeps no change time.
inline bool IsSettled(const FileVersion& version, int64_t now) {
  const int64_t last = version.changed > version.modified ? version.changed : version.modified;
  return last < now - kSettleMs * kFileClockUnitsPerMs;
}

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_FILE_VERSION_H_
