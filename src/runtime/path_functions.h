// The path and text functions the components share.
//
// Narrow NUL-terminated texts; an output is a pointer and a signed 32-bit
// capacity that counts the terminator, and a capacity of 0 or less fails.
// Results are 1 for success and 0 for failure unless stated otherwise. On
// failure an output is left untouched unless stated otherwise. No function
// writes a message or throws.
//
// Path rules are the platform's (platform/path_rules.h): on Windows '\' is
// the separator and a name is absolute when it has a colon anywhere or
// begins with '\'; on Linux '/' is the separator, '\' is accepted as a
// second one, and a name is absolute when it begins with either. Joins use
// the platform's separator. Every path built here has at most 259
// characters.
//
// Functions that resolve relative names take the calling component class's
// ID, whose root path (runtime/root_path.h) they use.
//
// Thread safety: re-entrant; the root path copies are the only shared state.
#ifndef ORVAK_RUNTIME_PATH_FUNCTIONS_H_
#define ORVAK_RUNTIME_PATH_FUNCTIONS_H_

#include <stdint.h>

#include "runtime/service_cache.h"

namespace orvak {

// An absolute name copied unchanged when it fits; any other name (null
// included) joined to the root path (JoinRootPath).
[[nodiscard]] int32_t ResolvePath(uint32_t component_id, const char* name, char* out,
                                  int32_t capacity);

// The root path, the platform's separator and name into out. 0 when name or
// out is null, capacity < 2, or the whole text does not fit (out then holds
// no usable path).
[[nodiscard]] int32_t JoinRootPath(uint32_t component_id, const char* name, char* out,
                                   int32_t capacity);

// 1 when the resolved name exists; a directory counts only when
// admit_directories is non-zero. 0 for a null or empty name.
int32_t PathExists(uint32_t component_id, const char* name, int32_t admit_directories);

// Copies source without its leading and trailing spaces (0x20 only; tabs
// stay) to destination, which may be source itself or overlap it. Returns
// the length written; 0 with destination empty when the trimmed text is
// empty or does not fit (length >= capacity); 0 without writing when an
// argument is null or capacity <= 0.
int32_t TrimSpaces(const char* source, char* destination, int32_t capacity);

// 1 when text is null, empty, only spaces, or its trimmed form has 1024
// characters or more.
int32_t IsBlank(const char* text);

// 1 when a and b (null counts as empty), trimmed of spaces, are equal
// ignoring ASCII case. The scratch copies come from cache's memory service,
// charged to owner_id; 0 when they cannot be had.
int32_t EqualsTrimmedNoCase(ServiceCache& cache, uint32_t owner_id, const char* a, const char* b);

// 1 when text is present and shorter than capacity (compared unsigned).
int32_t FitsIn(const char* text, uint32_t capacity);

// The directory of the resolved path (up to its last separator of either
// kind, which is not included) into out. 0 when the path cannot be resolved,
// has no separator, its directory would be empty, or does not fit.
[[nodiscard]] int32_t GetDirectoryPart(uint32_t component_id, const char* path, char* out,
                                       int32_t capacity);

// The file name of path (not resolved) into out: after the platform's
// directory separator (Windows: the last '\', or the last '/' when there is
// no '\'), or the whole path. 0 when it does not fit.
[[nodiscard]] int32_t GetFileNamePart(const char* path, char* out, int32_t capacity);

// Turns every foreign separator into the platform's (Windows: '/' to '\';
// Linux: '\' to '/') in place. 0 with path unchanged when path is null,
// capacity <= 0, or path has 260 characters or more.
int32_t NormalizeSlashes(char* path, int32_t capacity);

// directory, the platform's separator (unless directory already ends in
// it) and name into out. 1 when the whole text fits; 0 when it was cut (out
// then holds the cut text, no usable path) or an argument is null or
// capacity <= 0 (out untouched).
[[nodiscard]] int32_t JoinDirAndName(const char* directory, const char* name, char* out,
                                     int32_t capacity);

}  // namespace orvak

#endif  // ORVAK_RUNTIME_PATH_FUNCTIONS_H_
