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
// name no trashed item has. False when no trash took the item; it is then
// where it was.
bool MoveToTrash(const std::string& path);

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_POSIX_TRASH_POSIX_H_
