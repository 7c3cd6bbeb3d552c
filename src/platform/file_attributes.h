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

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_FILE_ATTRIBUTES_H_
