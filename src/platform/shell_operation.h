// The shell's file operation: SHFileOperationA with no window, no progress
// title and no name mappings.
//
// Lists are names each ending in a NUL, with one more NUL after the last.
// Wildcards are allowed in the last component of a source. Where a source
// goes (Windows rules, which the Linux build follows):
//   - a target that is an existing directory receives target/name; a
//     directory that meets a directory of the same name is merged, files
//     replaced (read-only ones too);
//   - a missing target is the new name of a single source without
//     wildcards (its missing parents are created), otherwise a directory
//     that is created;
//   - a single file replaces an existing target file; several sources onto
//     a file, a directory onto a file, a file onto itself and a directory
//     into its own tree fail.
// Every source is checked before anything is done: a missing one fails and
// nothing happens. A wildcard that matches nothing is no error.
//
// Linux: a name is read as os/posix/native_path_posix.h says: one
// that exists as written (with '?', '*' or '\') is that item; "." and ".."
// parts fold by text, never through a link. A source whose last part is
// "." or "..", or the root, is refused before anything is done (as rm
// refuses it). Recursive operations never follow a symbolic link into a
// directory: a delete removes the link, a copy reproduces it, a move moves
// it; a copy replaces a link in its target instead of writing through it,
// and a copy onto an existing file writes a new file and renames it over
// the old one when whole. A move never replaces a file: one that would meet
// a file of the same name, anywhere in a merge, is refused before anything
// moves (Windows replaces it). Deleting with kShellAllowUndo moves each item
// to the freedesktop.org trash (the home trash for items on its file
// system, else the mount's .Trash/$uid or .Trash-$uid), with its .trashinfo
// file written first; an item for which no trash can exist (none can be
// made or used where it would have to be, or it would have to cross file
// systems) is deleted for good, as Windows does without confirmation. Any
// other failure (no access, no space, an I/O error, a directory that holds
// the trash) leaves the item where it is and fails the request. A move to
// another file system copies, then deletes the source once the whole copy
// succeeded; a tree copy copies every entry it can and fails when one could
// not be copied (a FIFO, a socket, a device). Never throws.
//
// Thread safety: re-entrant, but relative names depend on the process's
// current directory.
#ifndef ORVAK_PLATFORM_SHELL_OPERATION_H_
#define ORVAK_PLATFORM_SHELL_OPERATION_H_

#include <stdint.h>

namespace orvak::platform {

enum class ShellFunction : uint32_t { kMove = 1, kCopy = 2, kDelete = 3 };

constexpr uint16_t kShellNoConfirmation = 0x10;
constexpr uint16_t kShellAllowUndo = 0x40;
constexpr uint16_t kShellNoConfirmMkdir = 0x200;
constexpr uint16_t kShellNoErrorUi = 0x400;

// 0 only when the whole operation succeeded and nothing was aborted; else a
// non-zero code (the shell's). to_list may be null for kDelete.
uint32_t RunShellOperation(ShellFunction function, const char* from_list, const char* to_list,
                           uint16_t flags);

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_SHELL_OPERATION_H_
