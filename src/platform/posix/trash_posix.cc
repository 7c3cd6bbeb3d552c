#include "platform/posix/trash_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/posix/descriptor_posix.h"
#include "platform/posix/path_names_posix.h"
#include "platform/posix/retry_posix.h"

namespace orvak::platform {
namespace {

// A trash directory and how its .trashinfo files name the item.
struct Trash {
  std::string directory;
  std::string top;  // empty: Path is absolute; else Path is relative to it
};

bool IsInside(const std::string& path, const std::string& directory) {
  return directory == "/" || path == directory ||
         path.compare(0, directory.size() + 1, directory + "/") == 0;
}

// path with its longest existing leading part resolved (a trash may not
// exist yet).
std::string ResolveExisting(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) != nullptr) return resolved;
  if (path == "/" || path.empty()) return path;
  return Join(ResolveExisting(ParentOf(path)), NameOf(path));
}

// The item's own name under its parent's resolved name: a link that is the
// item stays the link, and the mount's top and the recorded Path come from
// the same name. Empty when the parent cannot be resolved.
std::string ResolveItem(const std::string& path) {
  const std::string name = NameOf(path);
  char resolved[PATH_MAX];
  if (name.empty() || name == "." || name == "..") {
    return realpath(path.c_str(), resolved) != nullptr ? resolved : "";
  }
  return realpath(ParentOf(path).c_str(), resolved) != nullptr ? Join(resolved, name) : "";
}

// Every byte but unreserved ones and '/' percent-encoded, as GLib does.
std::string EncodePath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const unsigned char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 0xF];
    }
  }
  return encoded;
}

std::string HomeDataDirectory() {
  const char* data = getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return data;
  const char* home = getenv("HOME");
  if (home == nullptr || home[0] != '/') return "";
  return std::string(home) + "/.local/share";
}

// The device of path, or of its nearest existing ancestor.
bool DeviceOf(std::string path, dev_t* device) {
  struct stat status;
  while (stat(path.c_str(), &status) != 0) {
    if (path == "/" || path.empty()) return false;
    path = ParentOf(path);
  }
  *device = status.st_dev;
  return true;
}

// mkdir -p for the directories that hold a trash.
bool MakeParents(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) == 0) return S_ISDIR(status.st_mode);
  if (path == "/" || !MakeParents(ParentOf(path))) return false;
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// A trash level: created 0700 when missing; it must be a real directory (no
// link) of this user.
bool MakeOwnDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid();
}

bool PrepareTrash(const std::string& trash) {
  return MakeParents(ParentOf(trash)) && MakeOwnDirectory(trash) &&
         MakeOwnDirectory(trash + "/files") && MakeOwnDirectory(trash + "/info");
}

// The top directory of the mount that holds path.
std::string MountTop(const std::string& path, dev_t device) {
  std::string top = path;
  for (;;) {
    if (top == "/") return top;
    const std::string parent = ParentOf(top);
    struct stat status;
    if (stat(parent.c_str(), &status) != 0 || status.st_dev != device) return top;
    top = parent;
  }
}

void AddMountTrashes(const std::string& start, dev_t device, std::vector<Trash>* out) {
  const std::string top = MountTop(start, device);
  const std::string base = top == "/" ? "" : top;
  const std::string uid = std::to_string(geteuid());
  struct stat shared;
  // The shared trash counts only as a sticky directory that is no link.
  if (lstat((base + "/.Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) &&
      (shared.st_mode & S_ISVTX) != 0) {
    out->push_back({base + "/.Trash/" + uid, top});
  }
  out->push_back({base + "/.Trash-" + uid, top});
}

std::vector<Trash> TrashesFor(const std::string& path, const struct stat& item) {
  std::vector<Trash> trashes;
  // For anything but a directory the device of its parent counts, as for
  // files of an overlay.
  dev_t device = item.st_dev;
  struct stat parent;
  if (!S_ISDIR(item.st_mode) && stat(ParentOf(path).c_str(), &parent) == 0) {
    device = parent.st_dev;
  }
  const std::string data = HomeDataDirectory();
  dev_t home_device;
  if (!data.empty() && DeviceOf(data, &home_device) && home_device == device) {
    trashes.push_back({data + "/Trash", ""});
  } else {
    // A directory may be the top of its mount itself.
    AddMountTrashes(S_ISDIR(item.st_mode) ? path : ParentOf(path), device, &trashes);
  }
  return trashes;
}

std::string RecordedPath(const std::string& path, const Trash& trash) {
  if (trash.top.empty() || trash.top == "/") return path;
  const std::string prefix = trash.top + "/";
  return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

// A directory that holds the home trash or one of its candidates: trashing
// it cannot work, and deleting it would take everything trashed with it.
bool HoldsATrash(const std::string& path, const struct stat& item,
                 const std::vector<Trash>& trashes) {
  if (!S_ISDIR(item.st_mode)) return false;
  const std::string data = HomeDataDirectory();
  if (!data.empty() && IsInside(ResolveExisting(data + "/Trash"), path)) return true;
  for (const Trash& trash : trashes) {
    if (IsInside(ResolveExisting(trash.directory), path)) return true;
  }
  return false;
}

std::string DeletionDate() {
  const time_t now = time(nullptr);
  struct tm local;
  char text[32] = {};
  if (localtime_r(&now, &local) != nullptr) {
    strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &local);
  }
  return text;
}

// The info file first, created exclusively under a free name; then the
// item, under the same name, into files/. The info file goes again when
// the item cannot follow. A trash that cannot be made, written or reached
// by a rename (another file system) cannot take the item; any other failed
// rename is the item's own (no access, busy) and ends the attempt.
TrashOutcome TrashInto(const Trash& trash, const std::string& path) {
  if (!PrepareTrash(trash.directory)) return TrashOutcome::kNoTrash;
  const std::string name = NameOf(path);
  const std::string info = "[Trash Info]\nPath=" + EncodePath(RecordedPath(path, trash)) +
                           "\nDeletionDate=" + DeletionDate() + "\n";
  for (int n = 1; n <= 1000; ++n) {
    const std::string entry = n == 1 ? name : name + "." + std::to_string(n);
    const std::string info_path = trash.directory + "/info/" + entry + ".trashinfo";
    const int fd = RetryOnInterrupt(
        [&] { return open(info_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); });
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return TrashOutcome::kNoTrash;
    }
    const bool written = WriteAll(fd, info) == 0;
    if (close(fd) != 0 || !written) {
      unlink(info_path.c_str());
      return TrashOutcome::kNoTrash;
    }
    const std::string target = trash.directory + "/files/" + entry;
    if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      return TrashOutcome::kTrashed;
    }
    const int error = errno;
    unlink(info_path.c_str());
    if (error == EXDEV) return TrashOutcome::kNoTrash;
    if (error != EEXIST) return TrashOutcome::kFailed;
  }
  return TrashOutcome::kNoTrash;
}

}  // namespace

TrashOutcome MoveToTrash(const std::string& path) {
  struct stat item;
  if (path.empty() || path[0] != '/' || lstat(path.c_str(), &item) != 0) {
    return TrashOutcome::kFailed;
  }
  const std::string resolved = ResolveItem(path);
  if (resolved.empty()) return TrashOutcome::kFailed;
  const std::vector<Trash> trashes = TrashesFor(resolved, item);
  if (HoldsATrash(resolved, item, trashes)) return TrashOutcome::kFailed;
  for (const Trash& trash : trashes) {
    const TrashOutcome outcome = TrashInto(trash, resolved);
    if (outcome != TrashOutcome::kNoTrash) return outcome;
  }
  return TrashOutcome::kNoTrash;
}

}  // namespace orvak::platform
