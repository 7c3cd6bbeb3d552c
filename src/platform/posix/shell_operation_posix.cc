#include "platform/shell_operation.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "os/posix/native_path_posix.h"
#include "os/posix/system_calls_posix.h"
#include "platform/directory_search.h"
#include "platform/posix/path_names_posix.h"
#include "platform/posix/trash_posix.h"
#include "platform/posix/tree_operations_posix.h"
#include "platform/wildcard_match.h"

namespace orvak::platform {
namespace {

using sys::Call;
using sys::Calls;

// One source name of the list and the items it stands for.
struct Source {
  bool wildcard = false;
  std::vector<std::string> items;
};

// One name of a list as the system takes it (platform/posix/
// native_path_posix.h), without trailing separators (the root stays).
struct Name {
  std::string path;
  // The last part was "." or "..", or the name is the root: no item of its
  // own to delete, move or copy.
  bool unnamed_item = false;
};

Name Clean(const char* name) {
  const NativePath native(name);
  Name clean;
  if (!native.ok()) return clean;
  clean.path = native.c_str();
  while (clean.path.size() > 1 && clean.path.back() == '/') clean.path.pop_back();
  clean.unnamed_item = native.ends_in_dot_part() || clean.path == "/";
  return clean;
}

std::vector<Name> SplitList(const char* list) {
  std::vector<Name> names;
  if (list == nullptr) return names;
  for (const char* name = list; *name != '\0'; name += strlen(name) + 1)
    names.push_back(Clean(name));
  return names;
}

bool IsDirectory(const std::string& path) {
  struct stat status;
  return Call(Calls().stat, path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Expands every source; a missing one without wildcards fails the whole
// request before anything is done.
uint32_t ExpandSources(const std::vector<Name>& names, std::vector<Source>* sources) {
  for (const Name& entry : names) {
    const std::string& name = entry.path;
    Source source;
    // Linux names may hold '?' and '*': a name that exists as given is that
    // item, never a pattern.
    struct stat status;
    const bool exists = Call(Calls().lstat, name.c_str(), &status) == 0;
    source.wildcard = !exists && HasWildcard(NameOf(name));
    if (source.wildcard) {
      DirectorySearch search;
      DirectoryEntry listed;
      const std::string directory = name.find('/') == std::string::npos ? "." : ParentOf(name);
      for (bool found = search.Open(name.c_str(), SearchDetail::kNamesOnly, &listed); found;
           found = search.Next(&listed)) {
        const std::string found_name = listed.name;
        if (found_name != "." && found_name != "..") {
          source.items.push_back(Join(directory, found_name));
        }
      }
    } else {
      if (!exists) {
        return IsDirectory(ParentOf(name)) ? kShellFileNotFound : kShellInvalidFiles;
      }
      source.items.push_back(name);
    }
    sources->push_back(std::move(source));
  }
  return 0;
}

uint32_t Delete(const std::vector<std::string>& items, bool to_trash) {
  for (const std::string& item : items) {
    if (to_trash) {
      // The trash records where an item came from: an absolute name.
      std::string absolute = item;
      char cwd[PATH_MAX];
      if (item[0] != '/') {
        if (Call(Calls().getcwd, static_cast<char*>(cwd), sizeof(cwd)) == nullptr) {
          return kShellUnknownError;
        }
        absolute = Join(cwd, item);
      }
      const TrashOutcome outcome = MoveToTrash(absolute);
      if (outcome == TrashOutcome::kTrashed) continue;
      if (outcome == TrashOutcome::kFailed) return kShellUnknownError;
      // No trash takes it: deleted for good, as Windows does without asking.
    }
    const uint32_t result = RemoveTree(item);
    if (result != 0) return result;
  }
  return 0;
}

// The resolved name of path: of its longest existing leading part, joined
// with the rest when the rest does not exist yet. False when a part that
// exists cannot be resolved.
bool Resolve(const std::string& path, std::string* resolved) {
  char buffer[PATH_MAX];
  if (Call(Calls().realpath, path.c_str(), static_cast<char*>(buffer)) != nullptr) {
    *resolved = buffer;
    return true;
  }
  const std::string parent = ParentOf(path);
  if (errno != ENOENT || parent == path || !Resolve(parent, resolved)) return false;
  *resolved = Join(*resolved, NameOf(path));
  return true;
}

// Windows refuses to copy or move a directory into its own tree. A name
// that cannot be resolved is refused as well: its tree cannot be told.
uint32_t CheckOwnTree(const std::string& item, const std::string& target) {
  if (!IsDirectory(item)) return 0;
  std::string from;
  std::string to;
  if (!Resolve(item, &from) || !Resolve(target, &to)) return kShellUnknownError;
  const bool inside = to == from || to.compare(0, from.size() + 1, from + "/") == 0;
  return inside ? kShellDestinationInSubtree : 0;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first;
  struct stat second;
  return Call(Calls().stat, a.c_str(), &first) == 0 &&
         Call(Calls().stat, b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// Where each item goes; 0 or the code that refuses the whole request.
uint32_t PlanTargets(const std::vector<Source>& sources, const std::string& to,
                     std::vector<std::pair<std::string, std::string>>* plan) {
  size_t count = 0;
  bool wildcard = false;
  for (const Source& source : sources) {
    count += source.items.size();
    wildcard = wildcard || source.wildcard;
  }
  const bool several = sources.size() > 1 || wildcard;
  struct stat status;
  const bool exists = Call(Calls().stat, to.c_str(), &status) == 0;
  if (!exists && errno != ENOENT) return kShellUnknownError;
  const bool into = exists ? S_ISDIR(status.st_mode) : several;
  if (exists && !into) {
    if (several) return kShellInvalidFiles;
    if (count == 1 && IsDirectory(sources[0].items[0])) return kShellFolderOntoFile;
  }
  for (const Source& source : sources) {
    for (const std::string& item : source.items) {
      const std::string target = into ? Join(to, NameOf(item)) : to;
      if (SameFile(item, target)) return kShellSameFile;
      const uint32_t own_tree = CheckOwnTree(item, target);
      if (own_tree != 0) return own_tree;
      plan->emplace_back(item, target);
    }
  }
  return 0;
}

bool MakeDirectories(const std::string& path) {
  if (IsDirectory(path)) return true;
  if (path == "/" || path == "." || !MakeDirectories(ParentOf(path))) return false;
  return Call(Calls().mkdir, path.c_str(), mode_t{0777}) == 0 || IsDirectory(path);
}

uint32_t CopyOrMove(ShellFunction function, const std::vector<Source>& sources,
                    const std::string& to) {
  std::vector<std::pair<std::string, std::string>> plan;
  const uint32_t refused = PlanTargets(sources, to, &plan);
  if (refused != 0 || plan.empty()) return refused;
  for (const auto& [item, target] : plan) {
    // Missing target directories are created, as the shell does.
    if (!MakeDirectories(ParentOf(target))) return kShellUnknownError;
    const uint32_t result =
        function == ShellFunction::kCopy ? CopyTree(item, target) : MoveTree(item, target);
    if (result != 0) return result;
  }
  return 0;
}

uint32_t Run(ShellFunction function, const char* from_list, const char* to_list, uint16_t flags) {
  const std::vector<Name> names = SplitList(from_list);
  if (names.empty()) return kShellInvalidFiles;
  for (const Name& name : names) {
    // A name of "." or ".." or the root is refused before anything is
    // done, as rm refuses it.
    if (name.path.empty() || name.unnamed_item) return kShellInvalidFiles;
  }
  std::vector<Source> sources;
  const uint32_t missing = ExpandSources(names, &sources);
  if (missing != 0) return missing;
  if (function == ShellFunction::kDelete) {
    std::vector<std::string> items;
    for (const Source& source : sources)
      items.insert(items.end(), source.items.begin(), source.items.end());
    return Delete(items, (flags & kShellAllowUndo) != 0);
  }
  const std::vector<Name> targets = SplitList(to_list);
  // An empty target list means the current directory.
  const std::string to = targets.empty() || targets[0].path.empty() ? "." : targets[0].path;
  return CopyOrMove(function, sources, to);
}

}  // namespace

uint32_t RunShellOperation(ShellFunction function, const char* from_list, const char* to_list,
                           uint16_t flags) {
  // The names live in strings; no exception (running out of memory among
  // them) may reach the component that asked: the request fails.
  try {
    return Run(function, from_list, to_list, flags);
  } catch (...) {
    return kShellUnknownError;
  }
}

}  // namespace orvak::platform
