// FileSystemComponent (178): stateless directory and file operations behind
// the IFileSystem slots (include/orvak/file_system.h).
//
// Operations call one another through the interface (CopyFileTo creates its
// directory with CreateDirectoryTree, WalkDirectory lists with
// EnumDirectory, ...). Listings are held in blocks of the memory service,
// one listing per directory level of a walk, for the time of that level.
// Names are resolved against the class's root path only where an operation
// tests existence or takes a directory part; every other path goes to the
// system as the caller gave it.
//
// A path the component builds (joined names, search patterns, rebased and
// shell paths) that would not fit 259 characters is never used cut: the
// operation fails with 0, except a walk, which skips that entry and goes on.
//
// Thread safety: no state of its own; one user at a time, like every
// component.
#ifndef ORVAK_COMPONENTS_FILESYSTEM_FILE_SYSTEM_COMPONENT_H_
#define ORVAK_COMPONENTS_FILESYSTEM_FILE_SYSTEM_COMPONENT_H_

#include <stdint.h>

#include "orvak/file_system.h"
#include "orvak/ids.h"
#include "runtime/component_base.h"
#include "runtime/component_log.h"

namespace orvak {

class FileSystemComponent final : public ComponentBase<IFileSystem, ID_FILE_SYSTEM> {
 public:
  FileSystemComponent();

  // Directory operations (directory_operations.cc).
  int32_t CreateDirectoryTree(const char* path) noexcept override;
  int32_t MakeUniquePath(const char* directory, const char* prefix, char* out,
                         int32_t capacity) noexcept override;
  int32_t RebasePath(const char* path, const char* prefix, const char* new_prefix, char* out,
                     int32_t out_capacity, char* rest, int32_t rest_capacity) noexcept override;
  int32_t EnumDirectory(const char* pattern, DirEntryRecord* records, int32_t max_count,
                        int32_t reserved) noexcept override;
  int32_t WalkDirectory(const char* directory, const char* pattern, int32_t recurse,
                        DirWalkVisitor* visitor) noexcept override;

  // Copies, moves, deletes and the shell (copy_move_delete.cc).
  int32_t MovePath(const char* existing, const char* target) noexcept override;
  int32_t CopyFileTo(const char* source, const char* target) noexcept override;
  int32_t CopyFileIntoDirectory(const char* source, const char* directory) noexcept override;
  int32_t DeleteToRecycleBin(const char* path) noexcept override;
  int32_t DeletePermanently(const char* path) noexcept override;
  int32_t ShellMove(const char* source, const char* target) noexcept override;
  int32_t ShellCopy(const char* source, const char* target) noexcept override;
  int32_t CopyDirectoryContents(const char* source_pattern, const char* target_directory,
                                int32_t use_shell) noexcept override;

  // File contents (file_data.cc).
  int32_t CompareFiles(const char* path_a, const char* path_b) noexcept override;
  uint32_t GetFileSizeLow(const char* path) noexcept override;
  int32_t IsReadOnly(const char* path) noexcept override;
  int32_t ReadFileData(void* buffer, int32_t size, const char* path) noexcept override;
  int32_t WriteFileData(const void* data, int32_t length, const char* path,
                        int32_t append) noexcept override;

  void OnFinalRelease() noexcept override {}

 private:
  // One level of WalkDirectory: 1 to go on, 0 to end the whole walk.
  int32_t WalkLevel(const char* directory, const char* pattern, int32_t recurse,
                    DirWalkVisitor* visitor);
  // The file-by-file way of CopyDirectoryContents.
  int32_t CopyListedFiles(const char* source_pattern, const char* target_directory);

  ComponentLog log_;  // this component writes no lines; kept like every component's
};

// The creator of the module's creator table for 178: a new component's
// interface, or null when it cannot be allocated.
IComponent* CreateFileSystemComponent();

}  // namespace orvak

#endif  // ORVAK_COMPONENTS_FILESYSTEM_FILE_SYSTEM_COMPONENT_H_
