// The Linux file replacement and the writers' lock it shares with the
// profile writers (platform/replace_file.h, platform/profile.h).
//
// Thread safety: distinct objects may be used from any thread.
#ifndef ORVAK_PLATFORM_POSIX_REPLACE_FILE_POSIX_H_
#define ORVAK_PLATFORM_POSIX_REPLACE_FILE_POSIX_H_

#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/posix/descriptor_posix.h"
#include "platform/profile.h"

namespace orvak::platform::replace {

// The file that path finally names, following symbolic links; a missing
// final target is returned as is, so that a write creates it.
bool ResolveLinks(const std::string& path, std::string* target);

// The writers' exclusive lock on one target file (no symbolic link), held
// for a whole read-modify-write. An existing target is flocked itself and
// checked to still be the file of that name once the lock is held (a
// writer that held it meanwhile may have renamed a new file over it). A
// missing target has nothing to lock, and creating one to lock it would
// leave an empty file behind a killed writer, so its directory is flocked
// instead while the name stays missing.
class TargetLock {
 public:
  // False when the target is not a regular file, is read-only (no write
  // permission bit, whoever writes: Windows refuses a read-only file to
  // every user), cannot be opened for writing, or its directory cannot be
  // opened.
  bool Lock(const std::string& target);

  bool exists() const { return exists_; }
  // The locked target, open for reading and writing (when exists()).
  int target_fd() const { return target_fd_.get(); }
  // What the target was when locked (when exists()).
  const struct stat& info() const { return info_; }
  // The target's directory, open for reading; locked when !exists().
  int directory_fd() const { return directory_fd_.get(); }

 private:
  bool LockExisting(const std::string& target, int fd, bool* settled);
  bool LockMissing(const std::string& target, bool* settled);

  UniqueFd directory_fd_;
  UniqueFd target_fd_;
  struct stat info_ = {};
  bool exists_ = false;
};

// The locked target's bytes ("" when it is missing).
bool ReadLocked(const TargetLock& lock, std::string* content);

// Replaces the locked target with bytes (see ReplaceFileContents).
bool ReplaceLocked(const std::string& target, std::string_view bytes, const TargetLock& lock);

// Replaces the locked target with what produce writes, straight into the
// new file (see RewriteProfileFile).
bool RewriteLocked(const std::string& target, const TargetLock& lock,
                   const std::function<bool(const ByteSink& write)>& produce);

}  // namespace orvak::platform::replace

#endif  // ORVAK_PLATFORM_POSIX_REPLACE_FILE_POSIX_H_
