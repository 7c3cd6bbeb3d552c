// The freedesktop.org trash on Linux, for the shell's delete with undo.
#ifndef ORVAK_PLATFORM_POSIX_TRASH_POSIX_H_
#define ORVAK_PLATFORM_POSIX_TRASH_POSIX_H_

#include <string>

namespace orvak::platform {

// Moves the item at path (absolute, native) into a trash of the user: the
// home trash ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash) for an item
// on the home trash's file system, else the trash at the top of the item's
// mount (.Trash/$uid when .Trash is a sticky directory and no link, else
// .Trash-$uid). Its .trashinfo file is created first, exclusively, under a
// name no trashed item has: the item's own, then numbered ones, then ones
// with a random part, without end; a name too long for its info file's
// name is cut (the info file keeps the whole original path). A link is
// trashed as the link. Unless the item was trashed, it is where it was.
enum class TrashOutcome {
  kTrashed,
  // No trash can exist for the item: none can be made or used where it
  // would have to be (no permission, a file or a link in the way, a
  // read-only file system), or the item would have to cross file systems.
  kNoTrash,
  // Anything else: the item cannot be moved (no access, busy, gone), it is
  // a directory that holds a trash, or the system failed on the way (no
  // space, an I/O error, a quota).
  kFailed,
};
TrashOutcome MoveToTrash(const std::string& path);

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_POSIX_TRASH_POSIX_H_
