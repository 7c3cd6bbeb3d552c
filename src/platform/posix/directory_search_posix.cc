#include "platform/directory_search.h"

#include <limits.h>
#include <string.h>

#include <new>
#include <string_view>

#include "os/posix/descriptor_posix.h"
#include "os/posix/directory_listing_posix.h"
#include "os/posix/native_path_posix.h"
#include "os/posix/system_calls_posix.h"
#include "platform/file_attributes.h"
#include "platform/wildcard_match.h"

namespace orvak::platform {

struct DirectorySearch::State {
  explicit State(int fd) : dir(fd), listing(fd) {}
  UniqueFd dir;
  DirectoryListing listing;
  char mask[260] = {};
  SearchDetail detail = SearchDetail::kFull;
  // "." and ".." are delivered first (0, 1), then the system's listing (2).
  int stage = 0;
};

namespace {

using sys::Call;
using sys::Calls;

// The mapping Wine shows its programs (platform/file_attributes.h), plus
// the reparse-point bit for a link.
void FillStatus(const struct stat& status, bool link, std::string_view name,
                DirectoryEntry* entry) {
  const bool directory = S_ISDIR(status.st_mode);
  uint32_t attributes = directory ? kAttributeDirectory : kAttributeArchive;
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attributes |= kAttributeReadOnly;
  if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= kAttributeHidden;
  if (link) attributes |= kAttributeReparsePoint;
  entry->attributes = attributes;
  entry->size = directory ? 0 : static_cast<uint64_t>(status.st_size);
}

// Reads the status of name (in the directory of dir_fd) into entry. A link
// is reported as what it points to; a dangling one as itself. False when
// the entry vanished.
bool ReadStatus(int dir_fd, const char* name, DirectoryEntry* entry) {
  struct stat status;
  if (Call(Calls().fstatat, dir_fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
  bool link = S_ISLNK(status.st_mode);
  if (link) {
    struct stat target;
    if (Call(Calls().fstatat, dir_fd, name, &target, 0) == 0) status = target;
  }
  FillStatus(status, link, name, entry);
  return true;
}

bool CopyName(std::string_view name, DirectoryEntry* entry) {
  if (name.size() >= sizeof(entry->name)) return false;
  memcpy(entry->name, name.data(), name.size());
  entry->name[name.size()] = '\0';
  return true;
}

// "." and ".." are listed when the mask matches them or an empty name, as
// "?", "*." and ".*" do on Windows.
bool MaskListsDotEntry(std::string_view mask, std::string_view dot) {
  return MatchesWildcard(mask, dot, true) || MatchesWildcard(mask, "", true);
}

// A name without wildcards gives the entry itself, named by its last part:
// after "." and ".." folded by text, dir/. is dir and dir/.. its parent. A
// name left as "." or ".." (of a relative name) takes the name of the
// directory it stands for.
bool FindItself(const char* path, std::string_view mask, DirectoryEntry* entry) {
  memset(entry, 0, sizeof(*entry));
  if (mask == "." || mask == "..") {
    char resolved[PATH_MAX];
    if (Call(Calls().realpath, path, static_cast<char*>(resolved)) == nullptr) return false;
    const char* last = strrchr(resolved, '/');
    mask = last != nullptr && last[1] != '\0' ? last + 1 : resolved;
  }
  return CopyName(mask, entry) && ReadStatus(AT_FDCWD, path, entry);
}

}  // namespace

DirectorySearch::DirectorySearch() = default;
DirectorySearch::~DirectorySearch() = default;

bool DirectorySearch::Open(const char* pattern, SearchDetail detail, DirectoryEntry* entry) {
  state_.reset();
  if (pattern == nullptr || pattern[0] == '\0' || entry == nullptr) return false;
  const NativePath native(pattern);
  if (!native.ok()) return false;
  const std::string_view path = native.c_str();
  const size_t slash = path.rfind('/');
  const std::string_view mask = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (mask.empty()) return false;  // a trailing separator finds nothing
  if (!HasWildcard(mask)) return FindItself(native.c_str(), mask, entry);
  char directory[PATH_MAX] = ".";
  if (slash == 0) {
    directory[0] = '/';
  } else if (slash != std::string_view::npos) {
    memcpy(directory, path.data(), slash);
    directory[slash] = '\0';
  }
  if (mask.size() >= sizeof(State::mask)) return false;
  UniqueFd fd(Call(Calls().openat, AT_FDCWD, static_cast<const char*>(directory),
                   O_RDONLY | O_DIRECTORY | O_CLOEXEC, mode_t{0}));
  if (!fd.valid()) return false;
  std::unique_ptr<State> state(new (std::nothrow) State(fd.get()));
  if (state == nullptr) return false;
  fd.Release();
  memcpy(state->mask, mask.data(), mask.size());
  state->detail = detail;
  state_ = std::move(state);
  if (Next(entry)) return true;
  state_.reset();
  return false;
}

bool DirectorySearch::Next(DirectoryEntry* entry) {
  if (state_ == nullptr || entry == nullptr) return false;
  State& state = *state_;
  while (state.stage < 2) {
    const char* dot = state.stage++ == 0 ? "." : "..";
    if (!MaskListsDotEntry(state.mask, dot)) continue;
    memset(entry, 0, sizeof(*entry));
    CopyName(dot, entry);
    if (state.detail == SearchDetail::kNamesOnly || ReadStatus(state.dir.get(), dot, entry)) {
      return true;
    }
  }
  const char* found = nullptr;
  unsigned char type = 0;
  while (state.listing.Next(&found, &type)) {
    const std::string_view name = found;
    if (name == "." || name == ".." || !MatchesWildcard(state.mask, name, true)) continue;
    memset(entry, 0, sizeof(*entry));
    if (!CopyName(name, entry)) continue;
    if (state.detail == SearchDetail::kNamesOnly) return true;
    // An entry that vanished since the listing is passed over.
    if (ReadStatus(state.dir.get(), found, entry)) return true;
  }
  return false;
}

}  // namespace orvak::platform
