// The directory operations of the file-system component: creating a tree,
// finding a free name, rebasing a path, listing and walking directories.
#include <string.h>

#include "base/bounded_string.h"
#include "base/limits.h"
#include "components/filesystem/file_system_component.h"
#include "components/filesystem/listing_block.h"
#include "platform/directory_search.h"
#include "platform/file_attributes.h"
#include "platform/file_operations.h"
#include "platform/path_rules.h"
#include "runtime/path_functions.h"

namespace orvak {
namespace {

constexpr uint32_t kMaxUniqueNumber = 20000;

bool IsDotEntry(const char* name) { return strcmp(name, ".") == 0 || strcmp(name, "..") == 0; }

bool IsDirectory(const char* path) {
  const uint32_t attributes = platform::GetPathAttributes(path);
  return attributes != platform::kInvalidAttributes &&
         (attributes & platform::kAttributeDirectory) != 0;
}

void FillRecord(const platform::DirectoryEntry& entry, DirEntryRecord* record) {
  memset(record, 0, sizeof(*record));
  memcpy(record->name, entry.name, sizeof(record->name));
  const bool directory = (entry.attributes & platform::kAttributeDirectory) != 0;
  record->isDirectory = directory ? 1 : 0;
  record->isFile = directory ? 0 : 1;
  record->sizeLow = static_cast<uint32_t>(entry.size);
}

// The search pattern of one walk level: directory, separator, then pattern
// (every entry when it is blank). False when it would not fit.
bool BuildSearchPattern(const char* directory, const char* pattern,
                        char (&search)[kMaxPathBuffer]) {
  const char separator[2] = {platform::kPathSeparator, '\0'};
  return AppendString(search, kMaxPathBuffer, directory) != 0 &&
         AppendString(search, kMaxPathBuffer, separator) != 0 &&
         AppendString(search, kMaxPathBuffer, IsBlank(pattern) ? "*.*" : pattern) != 0;
}

}  // namespace

int32_t FileSystemComponent::CreateDirectoryTree(const char* path) noexcept {
  if (IsBlank(path)) return 0;
  if (platform::MakeDirectory(path)) return 1;
  // Level by level from the top; directories that exist are passed over,
  // and anything else in a level's place (a file) fails, so that 1 means
  // the directory is there. A level that does not fit is left empty, which
  // names nothing and fails.
  const char* cursor = path;
  for (;;) {
    const char* separator = platform::FindNextLevelSeparator(cursor);
    const size_t length =
        separator != nullptr ? static_cast<size_t>(separator - path) : strlen(path);
    if (length == 0 && separator != nullptr && platform::kLeadingSeparatorIsRoot) {
      cursor = separator + 1;  // the root
      continue;
    }
    char level[kMaxPathBuffer] = {};
    if (length > 0 && length < kMaxPathBuffer) {
      CopyChars(level, kMaxPathBuffer, path, static_cast<int32_t>(length));
    }
    if (!IsDirectory(level) && !platform::MakeDirectory(level)) return 0;
    if (separator == nullptr) return 1;
    cursor = separator + 1;
  }
}

int32_t FileSystemComponent::MakeUniquePath(const char* directory, const char* prefix, char* out,
                                            int32_t capacity) noexcept {
  if (directory == nullptr || prefix == nullptr) return 0;
  for (uint32_t i = 1; i < kMaxUniqueNumber; ++i) {
    char name[kMaxPathBuffer] = {};
    char candidate[kMaxPathBuffer] = {};
    // A candidate that would be cut names another path: no answer at all.
    if (FormatToBuffer(name, kMaxPathBuffer, 0, "%s%u", prefix, i) == 0 ||
        JoinDirAndName(directory, name, candidate, kMaxPathBuffer) == 0) {
      return 0;
    }
    if (platform::PathAccessible(candidate)) continue;
    return out != nullptr && capacity > 0 && CopyString(out, capacity, candidate) != 0 ? 1 : 0;
  }
  return 0;
}

int32_t FileSystemComponent::RebasePath(const char* path, const char* prefix,
                                        const char* new_prefix, char* out, int32_t out_capacity,
                                        char* rest, int32_t rest_capacity) noexcept {
  if (path == nullptr || prefix == nullptr || new_prefix == nullptr || out == nullptr ||
      out_capacity <= 0) {
    return 0;
  }
  const size_t prefix_length = strlen(prefix);
  if (strncmp(path, prefix, prefix_length) != 0) return 1;
  const char* tail = path + prefix_length;
  // The rebased path goes in whole or not at all.
  const size_t rebased = strlen(new_prefix) + strlen(tail);
  if (rebased >= static_cast<size_t>(kMaxPathBuffer) ||
      strlen(out) + rebased >= static_cast<size_t>(out_capacity)) {
    return 0;
  }
  AppendString(out, out_capacity, new_prefix);
  AppendString(out, out_capacity, tail);
  if (*tail == '\\' || *tail == '/') ++tail;
  if (rest != nullptr && rest_capacity > 0) CopyString(rest, rest_capacity, tail);
  return 1;
}

int32_t FileSystemComponent::EnumDirectory(const char* pattern, DirEntryRecord* records,
                                           int32_t max_count, int32_t /*reserved*/) noexcept {
  if (StringFits(pattern, kMaxPathBuffer) == 0) return 0;
  const bool fill = records != nullptr && max_count > 0;
  platform::DirectorySearch search;
  platform::DirectoryEntry entry;
  int32_t counted = 0;
  int32_t filled = 0;
  const auto detail = fill ? platform::SearchDetail::kFull : platform::SearchDetail::kNamesOnly;
  for (bool found = search.Open(pattern, detail, &entry); found; found = search.Next(&entry)) {
    if (IsDotEntry(entry.name) || IsBlank(entry.name)) continue;
    ++counted;
    if (!fill) continue;
    FillRecord(entry, &records[filled++]);
    if (filled == max_count) break;  // nothing more would be filled
  }
  return fill ? filled : counted;
}

int32_t FileSystemComponent::WalkDirectory(const char* directory, const char* pattern,
                                           int32_t recurse, DirWalkVisitor* visitor) noexcept {
  if (PathExists(ID_FILE_SYSTEM, directory, 1) == 0) return 0;
  WalkLevel(directory, pattern, recurse, visitor);
  return 1;
}

int32_t FileSystemComponent::WalkLevel(const char* directory, const char* pattern, int32_t recurse,
                                       DirWalkVisitor* visitor) {
  char search[kMaxPathBuffer] = {};
  if (!BuildSearchPattern(directory, pattern, search)) return 1;  // skipped, never cut
  const int32_t count = EnumDirectory(search, nullptr, 0, 0);
  if (count <= 0) return 1;
  // One listing per level, held only while this level is walked.
  ListingBlock block(*this, count);
  DirEntryRecord* const records = block.records();
  if (records == nullptr) return 0;
  EnumDirectory(search, records, count, 0);
  int32_t result = 1;
  for (int32_t i = 0; i < count && result != 0; ++i) {
    const DirEntryRecord& record = records[i];
    const bool visit = record.isFile == 1 && visitor != nullptr;
    const bool enter = record.isDirectory == 1 && recurse != 0;
    if (!visit && !enter) continue;
    char full[kMaxPathBuffer] = {};
    // An entry whose full path does not fit is skipped.
    if (JoinDirAndName(directory, record.name, full, kMaxPathBuffer) == 0) continue;
    if (visit) {
      result = visitor->OnFile(full, &record);
    } else if (!platform::IsSymbolicLink(full)) {
      // A link to a directory is listed but never entered: no loops, and
      // the walk stays inside the tree it was given.
      result = WalkLevel(full, pattern, recurse, visitor);
    }
  }
  return result;
}

}  // namespace orvak
