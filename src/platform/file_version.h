// The version of a file that a cache of what was read from it is keyed on:
// which file the name leads to, its size, and the times of its last write
// and of its last change of any kind (content or attributes; a time no
// program can set back). A file renamed over the name, a rewrite in place,
// a change of size and a rewrite whose write time was set back each give
// another version.
//
// File times come from a clock that advances in ticks, so two changes in
// one tick that keep the size keep the whole version: a cache should trust
// a version only once its change time lies a few ticks in the past
// (ChangedBefore).
//
// Thread safety: any thread.
#ifndef ORVAK_PLATFORM_FILE_VERSION_H_
#define ORVAK_PLATFORM_FILE_VERSION_H_

#include <stdint.h>

#include "platform/file_attributes.h"

namespace orvak::platform {

struct FileVersion {
  // False when the name leads to no file that can be examined; the other
  // fields are then zero.
  bool exists = false;
  FileStamp stamp;
  // The last change of content or attributes, on the clock of FileClockNow.
  int64_t changed = 0;
};

inline bool operator==(const FileVersion& a, const FileVersion& b) {
  return a.exists == b.exists && a.stamp == b.stamp && a.changed == b.changed;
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

// True when version's change time lies more than settle_ms before now
// (a time from FileClockNow).
inline bool ChangedBefore(const FileVersion& version, int64_t now, int64_t settle_ms) {
  return version.changed < now - settle_ms * kFileClockUnitsPerMs;
}

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_FILE_VERSION_H_
