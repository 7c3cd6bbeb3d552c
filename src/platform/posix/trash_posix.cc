#include "platform/posix/trash_posix.h"

#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <string>
#include <vector>

#include "os/posix/descriptor_posix.h"
#include "os/posix/random_part_posix.h"
#include "os/posix/retry_posix.h"
#include "os/posix/system_calls_posix.h"
#include "platform/posix/path_names_posix.h"

namespace orvak::platform {
namespace {

using sys::Call;
using sys::Calls;

constexpr char kInfoSuffix[] = ".trashinfo";
// Entry names longer than this leave no room for the info file's suffix.
constexpr size_t kMaxEntryName = NAME_MAX - (sizeof(kInfoSuffix) - 1);
// Numbered names tried before names with a random part.
constexpr uint64_t kNumberedNames = 64;

// A trash directory and how its .trashinfo files name the item.
struct Trash {
  std::string directory;
  std::string top;  // empty: Path is absolute; else Path is relative to it
};

// The errors that mean a trash cannot be had here at all, rather than a
// failure on the way.
bool MeansNoTrash(int error) {
  return error == ENOTDIR || error == EACCES || error == EPERM || error == EROFS ||
         error == ELOOP || error == EXDEV;
}

bool IsInside(const std::string& path, const std::string& directory) {
  return directory == "/" || path == directory ||
         path.compare(0, directory.size() + 1, directory + "/") == 0;
}

bool Resolve(const std::string& path, std::string* resolved) {
  char buffer[PATH_MAX];
  if (Call(Calls().realpath, path.c_str(), static_cast<char*>(buffer)) == nullptr) return false;
  *resolved = buffer;
  return true;
}

// path with its longest existing leading part resolved (a trash may not
// exist yet).
std::string ResolveExisting(const std::string& path) {
  std::string resolved;
  if (Resolve(path, &resolved)) return resolved;
  if (path == "/" || path.empty()) return path;
  return Join(ResolveExisting(ParentOf(path)), NameOf(path));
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

// The status of path, or of its nearest existing ancestor: 0, or the errno
// of a failure other than a missing name.
int StatNearest(std::string path, struct stat* status) {
  while (Call(Calls().stat, path.c_str(), status) != 0) {
    if ((errno != ENOENT && errno != ENOTDIR) || path == "/" || path.empty()) return errno;
    path = ParentOf(path);
  }
  return 0;
}

// mkdir -p for the directories that hold a trash: 0 or an errno value.
int MakeParents(const std::string& path) {
  struct stat status;
  if (Call(Calls().stat, path.c_str(), &status) == 0) return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
  if (errno != ENOENT) return errno;
  if (path == "/") return ENOENT;
  const int parent = MakeParents(ParentOf(path));
  if (parent != 0) return parent;
  return Call(Calls().mkdir, path.c_str(), mode_t{0700}) == 0 || errno == EEXIST ? 0 : errno;
}

// A trash level: created 0700 when missing; it must be a real directory (no
// link) of this user, else it cannot be used (EPERM).
int MakeOwnDirectory(const std::string& path) {
  if (Call(Calls().mkdir, path.c_str(), mode_t{0700}) != 0 && errno != EEXIST) return errno;
  struct stat status;
  if (Call(Calls().lstat, path.c_str(), &status) != 0) return errno;
  return S_ISDIR(status.st_mode) && status.st_uid == geteuid() ? 0 : EPERM;
}

int PrepareTrash(const std::string& trash) {
  int error = MakeParents(ParentOf(trash));
  for (const char* level : {"", "/files", "/info"}) {
    if (error == 0) error = MakeOwnDirectory(trash + level);
  }
  return error;
}

// The top directory of the mount that holds path (on device).
int MountTop(const std::string& path, dev_t device, std::string* top) {
  *top = path;
  while (*top != "/") {
    const std::string parent = ParentOf(*top);
    struct stat status;
    if (Call(Calls().stat, parent.c_str(), &status) != 0) return errno;
    if (status.st_dev != device) break;
    *top = parent;
  }
  return 0;
}

int AddMountTrashes(const std::string& start, dev_t device, std::vector<Trash>* out) {
  std::string top;
  const int error = MountTop(start, device, &top);
  if (error != 0) return error;
  const std::string base = top == "/" ? "" : top;
  const std::string uid = std::to_string(geteuid());
  struct stat shared;
  // The shared trash counts only as a sticky directory that is no link.
  if (Call(Calls().lstat, (base + "/.Trash").c_str(), &shared) == 0) {
    if (S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX) != 0) {
      out->push_back({base + "/.Trash/" + uid, top});
    }
  } else if (errno != ENOENT) {
    return errno;
  }
  out->push_back({base + "/.Trash-" + uid, top});
  return 0;
}

int TrashesFor(const std::string& path, const struct stat& item, std::vector<Trash>* trashes) {
  // For anything but a directory the device of its parent counts, as for
  // files of an overlay.
  dev_t device = item.st_dev;
  if (!S_ISDIR(item.st_mode)) {
    struct stat parent;
    if (Call(Calls().stat, ParentOf(path).c_str(), &parent) != 0) return errno;
    device = parent.st_dev;
  }
  const std::string data = HomeDataDirectory();
  struct stat home;
  const int error = data.empty() ? ENOENT : StatNearest(data, &home);
  if (error != 0 && error != ENOENT && error != ENOTDIR) return error;
  if (error == 0 && home.st_dev == device) {
    trashes->push_back({data + "/Trash", ""});
    return 0;
  }
  // A directory may be the top of its mount itself.
  return AddMountTrashes(S_ISDIR(item.st_mode) ? path : ParentOf(path), device, trashes);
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

// The name of the n-th try (from 1) for an item called name: the name,
// then name.2 and on, then name.<16 hex digits>; its start cut (never
// inside a UTF-8 character) where the info file's name would not fit.
std::string EntryName(const std::string& name, uint64_t n) {
  std::string suffix;
  if (n > kNumberedNames) {
    char random[20];
    snprintf(random, sizeof(random), ".%016llx", static_cast<unsigned long long>(RandomPart(n)));
    suffix = random;
  } else if (n > 1) {
    suffix = "." + std::to_string(n);
  }
  size_t keep = name.size();
  if (keep + suffix.size() > kMaxEntryName) {
    keep = kMaxEntryName - suffix.size();
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  }
  return name.substr(0, keep) + suffix;
}

// The info file, created exclusively: 0, EEXIST for a taken name, or the
// errno of the failure (nothing is then left).
int WriteInfo(const std::string& info_path, const std::string& info) {
  UniqueFd fd(RetryOnInterrupt([&] {
    return Call(Calls().open, info_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                mode_t{0600});
  }));
  if (!fd.valid()) return errno;
  int error = WriteAll(fd.get(), info);
  if (!fd.Close() && error == 0) error = errno;
  if (error != 0) Call(Calls().unlinkat, AT_FDCWD, info_path.c_str(), 0);
  return error;
}

// The info file first, created exclusively under a free name; then the
// item, under the same name, into files/. The info file goes again when
// the item cannot follow. A trash that cannot be had (MeansNoTrash), or
// reached by a rename (another file system), cannot take the item; any
// other failure ends the attempt with the item where it was.
TrashOutcome TrashInto(const Trash& trash, const std::string& path) {
  const int prepared = PrepareTrash(trash.directory);
  if (prepared != 0) return MeansNoTrash(prepared) ? TrashOutcome::kNoTrash : TrashOutcome::kFailed;
  const std::string name = NameOf(path);
  const std::string info = "[Trash Info]\nPath=" + EncodePath(RecordedPath(path, trash)) +
                           "\nDeletionDate=" + DeletionDate() + "\n";
  for (uint64_t n = 1;; ++n) {
    const std::string entry = EntryName(name, n);
    const std::string info_path = trash.directory + "/info/" + entry + kInfoSuffix;
    const int written = WriteInfo(info_path, info);
    if (written == EEXIST) continue;
    if (written != 0) return TrashOutcome::kFailed;
    const std::string target = trash.directory + "/files/" + entry;
    if (Call(Calls().renameat2, AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(),
             static_cast<unsigned int>(RENAME_NOREPLACE)) == 0) {
      return TrashOutcome::kTrashed;
    }
    const int error = errno;
    Call(Calls().unlinkat, AT_FDCWD, info_path.c_str(), 0);
    if (error == EXDEV) return TrashOutcome::kNoTrash;
    if (error != EEXIST) return TrashOutcome::kFailed;
  }
}

// The item's own name under its parent's resolved name: a link that is the
// item stays the link, and the mount's top and the recorded Path come from
// the same name.
bool ResolveItem(const std::string& path, std::string* resolved) {
  std::string parent;
  if (!Resolve(ParentOf(path), &parent)) return false;
  *resolved = Join(parent, NameOf(path));
  return true;
}

}  // namespace

TrashOutcome MoveToTrash(const std::string& path) {
  struct stat item;
  std::string resolved;
  std::vector<Trash> trashes;
  if (path.empty() || path[0] != '/' || Call(Calls().lstat, path.c_str(), &item) != 0 ||
      !ResolveItem(path, &resolved) || TrashesFor(resolved, item, &trashes) != 0 ||
      HoldsATrash(resolved, item, trashes)) {
    return TrashOutcome::kFailed;
  }
  for (const Trash& trash : trashes) {
    const TrashOutcome outcome = TrashInto(trash, resolved);
    if (outcome != TrashOutcome::kNoTrash) return outcome;
  }
  return TrashOutcome::kNoTrash;
}

}  // namespace orvak::platform
