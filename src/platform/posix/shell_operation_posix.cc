#include "platform/shell_operation.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/directory_search.h"
#include "platform/posix/path_names_posix.h"
#include "platform/posix/trash_posix.h"
#include "platform/posix/tree_operations_posix.h"
#include "platform/wildcard_match.h"

namespace orvak::platform {
namespace {

// One source name of the list and the items it stands for.
struct Source {
  bool wildcard = false;
  std::vector<std::string> items;
};

// Native form ('\' as '/'), without trailing separators (the root stays).
std::string Clean(const char* name) {
  std::string path(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::vector<std::string> SplitList(const char* list) {
  std::vector<std::string> names;
  if (list == nullptr) return names;
  for (const char* name = list; *name != '\0'; name += strlen(name) + 1)
    names.push_back(Clean(name));
  return names;
}

bool IsDirectory(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Expands every source; a missing one without wildcards fails the whole
// request before anything is done.
uint32_t ExpandSources(const std::vector<std::string>& names, std::vector<Source>* sources) {
  for (const std::string& name : names) {
    Source source;
    // Linux names may hold '?' and '*': a name that exists as given is that
    // item, never a pattern.
    struct stat status;
    const bool exists = lstat(name.c_str(), &status) == 0;
    source.wildcard = !exists && HasWildcard(NameOf(name));
    if (source.wildcard) {
      DirectorySearch search;
      DirectoryEntry entry;
      const std::string directory = name.find('/') == std::string::npos ? "." : ParentOf(name);
      for (bool found = search.Open(name.c_str(), SearchDetail::kNamesOnly, &entry); found;
           found = search.Next(&entry)) {
        const std::string found_name = entry.name;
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
      if (item[0] != '/' && getcwd(cwd, sizeof(cwd)) != nullptr) absolute = Join(cwd, item);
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

// The resolved name of path, or of its parent joined with its name when
// path does not exist yet.
std::string Resolved(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) != nullptr) return resolved;
  if (realpath(ParentOf(path).c_str(), resolved) != nullptr) return Join(resolved, NameOf(path));
  return path;
}

// Windows refuses to copy or move a directory into its own tree.
bool InsideOwnTree(const std::string& item, const std::string& target) {
  if (!IsDirectory(item)) return false;
  const std::string from = Resolved(item);
  const std::string to = Resolved(target);
  return to == from || to.compare(0, from.size() + 1, from + "/") == 0;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first;
  struct stat second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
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
  const bool exists = stat(to.c_str(), &status) == 0;
  const bool into = exists ? S_ISDIR(status.st_mode) : several;
  if (exists && !into) {
    if (several) return kShellInvalidFiles;
    if (count == 1 && IsDirectory(sources[0].items[0])) return kShellFolderOntoFile;
  }
  for (const Source& source : sources) {
    for (const std::string& item : source.items) {
      const std::string target = into ? Join(to, NameOf(item)) : to;
      if (SameFile(item, target)) return kShellSameFile;
      if (InsideOwnTree(item, target)) return kShellDestinationInSubtree;
      plan->emplace_back(item, target);
    }
  }
  return 0;
}

bool MakeDirectories(const std::string& path) {
  if (IsDirectory(path)) return true;
  if (path == "/" || path == "." || !MakeDirectories(ParentOf(path))) return false;
  return mkdir(path.c_str(), 0777) == 0 || IsDirectory(path);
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
  const std::vector<std::string> names = SplitList(from_list);
  if (names.empty()) return kShellInvalidFiles;
  for (const std::string& name : names) {
    if (name.empty()) return kShellInvalidFiles;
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
  const std::vector<std::string> targets = SplitList(to_list);
  // An empty target list means the current directory.
  const std::string to = targets.empty() || targets[0].empty() ? "." : targets[0];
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
