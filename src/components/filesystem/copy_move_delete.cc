// Copies, moves and deletes of the file-system component, and its requests
// to the shell.
#include "platform/file_operations.h"
#include "base/bounded_string.h"
#include "base/limits.h"
#include "components/filesystem/file_system_component.h"
#include "components/filesystem/listing_block.h"
#include "platform/file_attributes.h"
#include "platform/path_rules.h"
#include "platform/shell_operation.h"
#include "runtime/path_functions.h"

namespace orvak {
namespace {

using platform::ShellFunction;

constexpr uint16_t kDeleteToBinFlags =
    platform::kShellNoConfirmation | platform::kShellAllowUndo | platform::kShellNoErrorUi;
constexpr uint16_t kDeleteFlags = platform::kShellNoConfirmation | platform::kShellNoErrorUi;
constexpr uint16_t kMoveCopyFlags = platform::kShellNoConfirmation | platform::kShellAllowUndo;
constexpr uint16_t kCopyContentsFlags = kMoveCopyFlags | platform::kShellNoConfirmMkdir;

// A shell list of one path: the path in a zeroed buffer, taken only when it
// has at most 258 characters, so that at least two NULs end it.
class ShellPath {
 public:
  // False when path is missing or too long; the list must then not be used.
  bool Set(const char* path) { return CopyString(list_, kMaxPathBuffer - 1, path) != 0; }
  char* list() { return list_; }

 private:
  char list_[kMaxPathBuffer] = {};
};

int32_t RunShell(ShellFunction function, ShellPath& from, ShellPath* to, uint16_t flags) {
  return platform::RunShellOperation(function, from.list(), to != nullptr ? to->list() : nullptr,
                                     flags) == 0
             ? 1
             : 0;
}

int32_t ShellDelete(const char* path, uint16_t flags) {
  if (path == nullptr || !platform::PathAccessible(path)) return 0;
  ShellPath from;
  if (!from.Set(path)) return 0;
  return RunShell(ShellFunction::kDelete, from, nullptr, flags);
}

// The shell's move or copy of source to target; both must exist.
int32_t ShellTransfer(ShellFunction function, const char* source, const char* target,
                      bool normalize) {
  if (PathExists(ID_FILE_SYSTEM, source, 1) == 0 || PathExists(ID_FILE_SYSTEM, target, 1) == 0) {
    return 0;
  }
  ShellPath from;
  ShellPath to;
  if (!from.Set(source) || !to.Set(target)) return 0;
  if (normalize) {
    NormalizeSlashes(from.list(), kMaxPathBuffer);
    NormalizeSlashes(to.list(), kMaxPathBuffer);
  }
  return RunShell(function, from, &to, kMoveCopyFlags);
}

// directory, the separator, name: false when it would not fit whole.
bool JoinAlways(const char* directory, const char* name, char (&out)[kMaxPathBuffer]) {
  return FormatToBuffer(out, kMaxPathBuffer, 0, platform::kJoinFormat, directory, name) != 0;
}

}  // namespace

int32_t FileSystemComponent::MovePath(const char* existing, const char* target) noexcept {
  return platform::MovePath(existing, target) ? 1 : 0;
}

int32_t FileSystemComponent::CopyFileTo(const char* source, const char* target) noexcept {
  if (source == nullptr || target == nullptr) return 0;
  char directory[kMaxPathBuffer] = {};
  if (GetDirectoryPart(ID_FILE_SYSTEM, target, directory, kMaxPathBuffer)) {
    CreateDirectoryTree(directory);  // the copy decides the result
  }
  return platform::CopyFileOver(source, target) ? 1 : 0;
}

int32_t FileSystemComponent::CopyFileIntoDirectory(const char* source,
                                                   const char* directory) noexcept {
  if (source == nullptr || directory == nullptr) return 0;
  char name[kMaxPathBuffer] = {};
  char target[kMaxPathBuffer] = {};
  if (GetFileNamePart(source, name, kMaxPathBuffer) == 0 || !JoinAlways(directory, name, target)) {
    return 0;
  }
  return CopyFileTo(source, target);
}

int32_t FileSystemComponent::DeleteToRecycleBin(const char* path) noexcept {
  return ShellDelete(path, kDeleteToBinFlags);
}

int32_t FileSystemComponent::DeletePermanently(const char* path) noexcept {
  return ShellDelete(path, kDeleteFlags);
}

int32_t FileSystemComponent::ShellMove(const char* source, const char* target) noexcept {
  return ShellTransfer(ShellFunction::kMove, source, target, false);
}

int32_t FileSystemComponent::ShellCopy(const char* source, const char* target) noexcept {
  return ShellTransfer(ShellFunction::kCopy, source, target, true);
}

int32_t FileSystemComponent::CopyDirectoryContents(const char* source_pattern,
                                                   const char* target_directory,
                                                   int32_t use_shell) noexcept {
  if (source_pattern == nullptr || target_directory == nullptr) return 0;
  if (use_shell == 0) return CopyListedFiles(source_pattern, target_directory);
  ShellPath from;
  ShellPath to;
  // A request refused for its length touches nothing.
  if (!from.Set(source_pattern) || !to.Set(target_directory)) return 0;
  CreateDirectoryTree(target_directory);  // the shell decides the result
  return RunShell(ShellFunction::kCopy, from, &to, kCopyContentsFlags);
}

int32_t FileSystemComponent::CopyListedFiles(const char* source_pattern,
                                             const char* target_directory) {
  const int32_t count = EnumDirectory(source_pattern, nullptr, 0, 0);
  if (count <= 0) return 0;
  ListingBlock block(*this, count);
  DirEntryRecord* const records = block.records();
  if (records == nullptr) return 0;
  int32_t result = EnumDirectory(source_pattern, records, count, 0);
  // Without the pattern's directory no source path would be the one listed.
  char directory[kMaxPathBuffer] = {};
  if (GetDirectoryPart(ID_FILE_SYSTEM, source_pattern, directory, kMaxPathBuffer) == 0) return 0;
  // Every record is tried, also after a failure; a name whose paths would
  // be cut, or a record left unfilled, counts as a failed copy.
  for (int32_t i = 0; i < count; ++i) {
    const char* name = records[i].name;
    char from[kMaxPathBuffer] = {};
    char to[kMaxPathBuffer] = {};
    const bool copied = name[0] != '\0' && JoinAlways(directory, name, from) &&
                        JoinAlways(target_directory, name, to) && CopyFileTo(from, to) != 0;
    result = copied && result != 0 ? 1 : 0;
  }
  return result;
}

}  // namespace orvak
