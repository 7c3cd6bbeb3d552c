// Attributes and existence of paths.
#ifndef ORVAK_PLATFORM_FILE_ATTRIBUTES_H_
#define ORVAK_PLATFORM_FILE_ATTRIBUTES_H_

#include <stdint.h>

namespace orvak::platform {

constexpr uint32_t kAttributeReadOnly = 0x1;
constexpr uint32_t kAttributeHidden = 0x2;
constexpr uint32_t kAttributeDirectory = 0x10;
constexpr uint32_t kAttributeArchive = 0x20;
// The failure value of GetPathAttributes.
constexpr uint32_t kInvalidAttributes = 0xFFFFFFFFu;

// GetFileAttributesA. Linux: directory 0x10, anything else 0x20, no write
// permission bit 0x1, last name beginning with '.' (not "." or "..") 0x2; a
// symbolic link reports what it points to; '\' is accepted as a separator.
// kInvalidAttributes when the path cannot be read (null included).
uint32_t GetPathAttributes(const char* path);

// _access(path, 0): true when the path exists (file or directory; a
// symbolic link whether or not its target exists, as Windows asks for the
// link's own attributes). False for null.
bool PathAccessible(const char* path);

// True when path itself is a symbolic link (Windows: any reparse point,
// junctions included), whatever it points to. False for null.
bool IsSymbolicLink(const char* path);

// One version of a file as the system describes it: which file the name
// leads to (volume and file number, following symbolic links), its size,
// the time of its last modification and the time of its last change. A new
// file renamed over the name, a rewrite in place and a change of size each
// give another stamp; so does an edit that keeps the size and sets the
// modification time back, since no program can set the change time. So a
// reader that kept the stamp of what it read can tell whether the file
// changed since.
struct FileStamp {
  uint64_t volume = 0;
  uint64_t index = 0;
  uint64_t size = 0;
  int64_t modified = 0;  // Linux: nanoseconds; Windows: FILETIME units
  int64_t changed = 0;   // the inode's (Linux) or the file's (Windows) change time, likewise
};

inline bool operator==(const FileStamp& a, const FileStamp& b) {
  return a.volume == b.volume && a.index == b.index && a.size == b.size &&
         a.modified == b.modified && a.changed == b.changed;
}
inline bool operator!=(const FileStamp& a, const FileStamp& b) { return !(a == b); }

// True with *stamp filled when path names an existing file or directory;
// false, *stamp untouched, when it is missing or cannot be examined (null
// path or stamp included). Linux: '\' is accepted as a separator.
bool GetFileStamp(const char* path, FileStamp* stamp);

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_FILE_ATTRIBUTES_H_
