/*
 * Carries out file edits in a fixed order: resolve links, lock the target, read, change, replace.
 * UpdateProfile and RemoveProfileKey pass a change to EditProfileText, which parses the text and
 * works through EditFile. RewriteFile takes the same lock but gets its content from the producer
 * instead of the old text.
 */
#include "platform/posix/profile_file_posix.h"

#include <optional>
#include <utility>

#include "platform/posix/replace_file_posix.h"
#include "platform/profile_parser.h"

namespace orvak::platform::profile {
namespace {

// One edit of the text model: the new text, or nothing when the text stays.
template <typename Change>
bool EditProfileText(const std::string& path, Change change) {
  return EditFile(path, [&](std::string& content) {
    if (HasUtf16Bom(content)) return false;
    const ParsedProfile profile(content);
    std::optional<std::string> changed = change(profile);
    // Without a new text, content stays as it was and the edit still succeeds, so removing a key
    // that is not there returns true.
    if (changed) content = std::move(*changed);
    return true;
  });
}

}  // namespace

bool EditFile(const std::string& path, const std::function<bool(std::string& content)>& edit) {
  if (path.empty()) return false;
  std::string target;
  if (!replace::ResolveLinks(path, &target)) return false;
  // The lock is asked for on the resolved target, so writers arriving through different links to
  // one file name the same target.
  replace::TargetLock lock;
  std::string content;
  if (!lock.Lock(target) || !replace::ReadLocked(lock, &content)) return false;
  // The edit works on a copy, which keeps the text as read for the comparison below; equal text
  // counts as success and skips the replacement.
  std::string edited = content;
  if (!edit(edited)) return false;
  return edited == content || replace::ReplaceLocked(lock, edited);
}

bool RewriteFile(const std::string& path,
                 const std::function<bool(const ByteSink& write)>& produce) {
  if (path.empty()) return false;
  std::string target;
  if (!replace::ResolveLinks(path, &target)) return false;
  replace::TargetLock lock;
  return lock.Lock(target) && replace::RewriteLocked(lock, produce);
}

bool UpdateProfile(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view value) {
  return EditProfileText(
      path, [&](const ParsedProfile& profile) { return ApplyWrite(profile, section, key, value); });
}

bool RemoveProfileKey(const std::string& path, std::string_view section, std::string_view key) {
  return EditProfileText(
      path, [&](const ParsedProfile& profile) { return ApplyDeleteKey(profile, section, key); });
}

}  // namespace orvak::platform::profile
