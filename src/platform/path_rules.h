// How path names are read on this platform.
//
// Windows: '\' is the separator ('/' also where a caller accepts it); a name
// is absolute when it contains a colon anywhere or begins with '\'; "/x.ini"
// is relative. Linux: '/' is the separator and '\' is accepted as a second
// one (it becomes '/' at the platform boundary, so "Fact\OrvFact.so" from a
// configuration file works); a name is absolute when it begins with '/' or
// '\'; colons and drive letters mean nothing.
//
// All functions are pure; a null path counts as empty.
#ifndef ORVAK_PLATFORM_PATH_RULES_H_
#define ORVAK_PLATFORM_PATH_RULES_H_

namespace orvak::platform {

// The separator used when joining: '\' on Windows, '/' on Linux.
extern const char kPathSeparator;
// The other separator character: '/' on Windows, '\' on Linux.
extern const char kForeignSeparator;
// "%s\\%s" on Windows, "%s/%s" on Linux.
extern const char kJoinFormat[];

bool IsSeparator(char c);

// True for an absolute name (see above). A null name is relative.
bool IsAbsolutePath(const char* path);

// The separator that ends a path's directory part, or null when there is
// none. Windows: the last '\', or the last '/' only when there is no '\'.
// Linux: the last separator of either kind.
const char* FindDirectorySeparator(const char* path);

// The separator at or after from that ends the next level of a directory
// tree: Windows: the first '\', or the first '/' when no '\' follows;
// Linux: the first separator of either kind. Null when there is none.
const char* FindNextLevelSeparator(const char* from);

// True when a leading separator names the file system's root, which always
// exists (Linux). Windows: false; the level before a leading '\' is empty.
extern const bool kLeadingSeparatorIsRoot;

// True when two names that differ only in letter case name one file
// (Windows); Linux: false, as its file systems keep names byte for byte.
extern const bool kFileNamesIgnoreCase;

// The last separator of either kind, or null.
const char* FindLastSeparatorOfEither(const char* path);

// The separator that ends the directory of a full file name the system gave
// (the executable's path): Windows: the last '\'; Linux: the last separator.
const char* FindSystemSeparator(const char* path);

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_PATH_RULES_H_
