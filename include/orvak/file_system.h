// Component 178: directories, files, shell operations and the trash.
//
// Paths are narrow NUL-terminated texts of at most 259 characters and go to
// the system as the caller gives them (a relative one is relative to the
// process's current directory), except where an operation says that it
// resolves a name against the root path. Results are 1 / 0 unless stated
// otherwise; no operation writes a message.
#ifndef ORVAK_FILE_SYSTEM_H_
#define ORVAK_FILE_SYSTEM_H_

#include <stddef.h>
#include <stdint.h>

#include "orvak/component.h"

namespace orvak {

// One directory entry as the component hands it out. 292 bytes; arrays are
// contiguous.
struct DirEntryRecord {
  char name[260];        // the entry's name without its directory
  uint8_t reserved[20];  // always zero
  int32_t isFile;        // 1 when the entry is not a directory
  int32_t isDirectory;   // 1 when the entry is a directory
  uint32_t sizeLow;      // low 32 bits of the entry's size
};
static_assert(sizeof(DirEntryRecord) == 292, "DirEntryRecord crosses the interface");
static_assert(offsetof(DirEntryRecord, name) == 0, "name at byte 0");
static_assert(offsetof(DirEntryRecord, reserved) == 260, "reserved at byte 260");
static_assert(offsetof(DirEntryRecord, isFile) == 280, "isFile at byte 280");
static_assert(offsetof(DirEntryRecord, isDirectory) == 284, "isDirectory at byte 284");
static_assert(offsetof(DirEntryRecord, sizeLow) == 288, "sizeLow at byte 288");

// What a caller of WalkDirectory implements.
class DirWalkVisitor {
 public:
  // Slot 0: one file of the walk: its full path and its record, both valid
  // only during the call. Non-zero goes on; 0 ends the whole walk.
  virtual int32_t OnFile(const char* path, const DirEntryRecord* record) = 0;

 protected:
  ~DirWalkVisitor() = default;
};

class IFileSystem : public IComponent {
 public:
  // Slot 5: creates path and every missing level above it. 1 when the
  // directory exists at the end (also when it existed), 0 for a blank path
  // or a level that cannot be created (the levels made before stay).
  virtual int32_t CreateDirectoryTree(const char* path) = 0;
  // Slot 6: the first free path directory + separator + prefix + i, for
  // i = 1 ... 19999, into out. 0 when every one is taken, the first free one
  // does not fit out (no later number is tried) or an argument is missing.
  // Nothing is created.
  virtual int32_t MakeUniquePath(const char* directory, const char* prefix, char* out,
                                 int32_t capacity) = 0;
  // Slot 7: moves a file or directory; never replaces an existing target.
  // Non-zero on success.
  virtual int32_t MovePath(const char* existing, const char* target) = 0;
  // Slot 8: when path begins with prefix (exact characters), appends
  // new_prefix and the rest of path to out, and the rest without a leading
  // separator to rest (when given and it fits). 1 also when path does not
  // begin with prefix (nothing written); 0 for missing arguments or when
  // the rebased path does not fit out (nothing written).
  virtual int32_t RebasePath(const char* path, const char* prefix, const char* new_prefix,
                             char* out, int32_t out_capacity, char* rest,
                             int32_t rest_capacity) = 0;
  // Slot 9: copies a file over target, creating target's directory first.
  virtual int32_t CopyFileTo(const char* source, const char* target) = 0;
  // Slot 10: copies a file to directory + separator + its name.
  virtual int32_t CopyFileIntoDirectory(const char* source, const char* directory) = 0;
  // Slot 11: moves path (a directory with everything in it) to the recycle
  // bin (Linux: the freedesktop.org trash); 0 for a missing path.
  virtual int32_t DeleteToRecycleBin(const char* path) = 0;
  // Slot 12: deletes path (a directory with everything in it) for good.
  virtual int32_t DeletePermanently(const char* path) = 0;
  // Slot 13: moves source to or into target through the shell; target must
  // exist.
  virtual int32_t ShellMove(const char* source, const char* target) = 0;
  // Slot 14: copies source (recursively) to or into target through the
  // shell; target must exist.
  virtual int32_t ShellCopy(const char* source, const char* target) = 0;
  // Slot 15: lists the entries of a search pattern ("dir\*.*") but "." and
  // "..". With records and max_count > 0: fills at most max_count records
  // and returns how many; otherwise returns the number of entries.
  virtual int32_t EnumDirectory(const char* pattern, DirEntryRecord* records, int32_t max_count,
                                int32_t reserved) = 0;
  // Slot 16: copies what source_pattern lists into target_directory: through
  // the shell (recursively, directories created) when use_shell is non-zero,
  // else file by file, one level.
  virtual int32_t CopyDirectoryContents(const char* source_pattern, const char* target_directory,
                                        int32_t use_shell) = 0;
  // Slot 17: 1 when both files exist and have equal contents.
  virtual int32_t CompareFiles(const char* path_a, const char* path_b) = 0;
  // Slot 18: calls visitor (may be null) for every file of directory that
  // matches pattern (blank: all), entering matching subdirectories when
  // recurse is non-zero; a symbolic link to a directory is never entered.
  // 1 when the directory exists, else 0.
  virtual int32_t WalkDirectory(const char* directory, const char* pattern, int32_t recurse,
                                DirWalkVisitor* visitor) = 0;
  // Slot 19: the low 32 bits of the file's size; 0 when it cannot be opened.
  virtual uint32_t GetFileSizeLow(const char* path) = 0;
  // Slot 20: 1 when the path has the read-only attribute.
  virtual int32_t IsReadOnly(const char* path) = 0;
  // Slot 21: reads up to size bytes from the start of the file into buffer
  // (not terminated); the number of bytes read.
  virtual int32_t ReadFileData(void* buffer, int32_t size, const char* path) = 0;
  // Slot 22: writes length bytes to the file, created or emptied (append 0)
  // or added at its end (append non-zero); the number of bytes written.
  virtual int32_t WriteFileData(const void* data, int32_t length, const char* path,
                                int32_t append) = 0;
  // Slot 23: run by Release; does nothing here.
  virtual void OnFinalRelease() = 0;
  // Slot 24: copies path, or the module's registry path when path is null or
  // empty, into buffer when it fits.
  virtual void GetRegistryPath(const char* path, char* buffer, int32_t capacity) = 0;

 protected:
  ~IFileSystem() = default;
};

}  // namespace orvak

#endif  // ORVAK_FILE_SYSTEM_H_
