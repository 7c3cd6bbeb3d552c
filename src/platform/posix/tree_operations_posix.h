// Recursive delete, copy and move of one item on Linux, for the shell
// operations. Each works relative to directories it opened without
// following a link: a link in a tree is removed, reproduced or moved as the
// link, never entered, and a tree in the target is never reached through a
// link either (a copy replaces a link to a file; a directory does not
// merge into a link). Paths are native ('/' only); a link in the
// directory part of a path named by the caller is followed. Results: 0 on
// success, else a shell code (platform/shell_operation.h).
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
constexpr uint32_t kShellTargetExists = 0xB7;
constexpr uint32_t kShellUnknownError = 0x402;

// Deletes path: a file or a link itself, or a directory with everything
// below it. Stops at the first entry that cannot be deleted.
uint32_t RemoveTree(const std::string& path);

// Copies item to target: a file over an existing file (read-only ones of
// the writer's too; crash-safe, see platform/posix/file_copy_posix.h), a
// link as a link, a directory into a new directory or merged into an
// existing one. An entry that cannot be copied (a FIFO, a device) fails
// the copy; every other entry is still copied.
uint32_t CopyTree(const std::string& item, const std::string& target);

// Moves item to target, never replacing a file: renamed where it can be;
// merged into an existing directory of the same name; to another file
// system copied, then the source removed once the whole copy succeeded.
// A move that would meet a file of the same name anywhere in the merge is
// refused before anything moves (kShellTargetExists). A move that fails
// halfway leaves each item at one of its places, or whole at both.
uint32_t MoveTree(const std::string& item, const std::string& target);

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_POSIX_TREE_OPERATIONS_POSIX_H_
