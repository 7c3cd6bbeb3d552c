// Recursive delete, copy and move of one item on Linux, for the shell
// operations. None of them follows a symbolic link into a directory.
// Paths are native ('/' only). Results: 0 on success, else a shell code
// (platform/shell_operation.h).
#ifndef ORVAK_PLATFORM_POSIX_TREE_OPERATIONS_POSIX_H_
#define ORVAK_PLATFORM_POSIX_TREE_OPERATIONS_POSIX_H_

#include <stdint.h>

#include <string>

namespace orvak::platform {

// Shell codes the Linux build reports.
constexpr uint32_t kShellFileNotFound = 2;
constexpr uint32_t kShellSameFile = 0x71;
constexpr uint32_t kShellDestinationInSubtree = 0x76;
constexpr uint32_t kShellInvalidFiles = 0x7C;
constexpr uint32_t kShellFolderOntoFile = 0x7E;
constexpr uint32_t kShellFileOntoFolder = 0x80;
constexpr uint32_t kShellUnknownError = 0x402;

// Deletes path: a file or a link itself, or a directory with everything
// below it (a link inside is removed, never entered).
uint32_t RemoveTree(const std::string& path);

// Copies item to target: a file over an existing file (read-only ones
// too), a link as a link, a directory into a new directory or merged into
// an existing one.
uint32_t CopyTree(const std::string& item, const std::string& target);

// Moves item to target: renamed where it can be; merged into an existing
// directory of the same name; to another file system copied, then the
// source removed once the whole copy succeeded.
uint32_t MoveTree(const std::string& item, const std::string& target);

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_POSIX_TREE_OPERATIONS_POSIX_H_
