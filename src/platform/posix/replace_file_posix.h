// The Linux file replacement: new content written beside the target and
// renamed over it only when whole, so that a crash leaves the old file or
// the new one, never a mix. Profile writes (platform/replace_file.h,
// platform/profile.h) and copies onto existing files both go this way.
//
// Thread safety: distinct objects may be used from any thread.
#ifndef ORVAK_PLATFORM_POSIX_REPLACE_FILE_POSIX_H_
#define ORVAK_PLATFORM_POSIX_REPLACE_FILE_POSIX_H_

#include <functional>
#include <string>
#include <string_view>

#include "os/posix/descriptor_posix.h"
#include "os/posix/system_calls_posix.h"
#include "platform/replace_file.h"

namespace orvak::platform::replace {

// The file that path finally names, following symbolic links; a missing
// final target is returned as is, so that a write creates it. A link that
// another user planted in a shared directory (shared_directory_posix.h) is
// not followed: false, EACCES.
bool ResolveLinks(const std::string& path, std::string* target);

// Which file at the target's name a replacement may take.
enum class Existing {
  // A regular file the writer may write. A read-only file (no write
  // permission bit) is refused whoever writes, as Windows refuses a
  // read-only file to every user.
  kWritableFile,
  // A read-only file too, when the writer could clear its read-only state
  // (its owner, or a privileged writer), as the shell does before it
  // replaces one.
  kReadOnlyToo,
};

// The writers' exclusive lock on one target name, held for a whole
// read-modify-write or copy. A regular file at the name is flocked itself
// and checked to still be the file of that name once the lock is held (a
// writer that held it meanwhile may have renamed a new file over it).
// Where no file stands there, or a symbolic link does (replaced as a name,
// never written through), the directory is flocked instead while that
// stays so: creating a file to lock would leave an empty file behind a
// killed writer. A directory, a device, a FIFO or a socket at the name is
// refused without being opened.
class TargetLock {
 public:
  TargetLock() = default;
  ~TargetLock();
  TargetLock(const TargetLock&) = delete;
  TargetLock& operator=(const TargetLock&) = delete;

  // The target by path; its directory is opened here (links in the
  // directory part are followed). False when the target cannot be taken
  // (above; also a file the writer cannot open for writing), or the
  // directory cannot be opened.
  bool Lock(const std::string& target, Existing existing = Existing::kWritableFile);
  // How long this lock waits for another holder, in milliseconds, instead
  // of the process's limit (SetLockWaitLimit); set before locking.
  void set_wait_ms(int32_t wait_ms) { wait_ms_ = wait_ms; }
  // name in the directory open at directory_fd, which the caller keeps
  // open while the lock is held.
  bool LockAt(int directory_fd, const std::string& name, Existing existing);
  // A name just seen missing, taken without a lock, for a new file that
  // needs no read of the old one: the commit links an unnamed new file in
  // and fails (EEXIST) when something took the name meanwhile. A new file
  // that would need a name of its own first (no unnamed files here) needs
  // the lock: NewFile::Create then fails with EOPNOTSUPP.
  void TakeMissingAt(int directory_fd, const std::string& name);

  // A regular file stands at the name: locked, open for reading.
  bool exists() const { return kind_ == Kind::kFile; }
  // Something stands at the name that the new file replaces: a regular
  // file or a symbolic link.
  bool occupied() const { return kind_ != Kind::kNothing; }
  int target_fd() const { return target_fd_.get(); }
  // What the file was when locked (when exists()).
  const struct stat& info() const { return info_; }
  int directory_fd() const { return directory_fd_; }
  const std::string& name() const { return name_; }
  bool locked() const { return locked_; }

 private:
  enum class Kind { kNothing, kFile, kLink };
  enum class Step { kDone, kFailed, kAgain };

  Step LockFile(const struct stat& seen, Existing existing);
  Step LockName(const struct stat* seen);
  int LockExclusive(int fd) const;

  UniqueFd own_directory_fd_;
  int directory_fd_ = -1;
  bool directory_locked_ = false;
  bool locked_ = false;
  std::string name_;
  UniqueFd target_fd_;
  struct stat info_ = {};
  Kind kind_ = Kind::kNothing;
  int32_t wait_ms_ = -1;  // -1: the process's limit
};

// A new file on its way to a locked target's name: written into an
// unnamed file in the target's directory (a named one where the file
// system has none: ".<name>.orvak-tmp", which only the lock's holder
// writes, so that a killed writer's leftover is removed by the next), then
// given the name only when whole.
class NewFile {
 public:
  explicit NewFile(const TargetLock& lock);
  ~NewFile();  // removes a named temporary file that was not committed
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // mode: the new file's permissions, less the umask.
  bool Create(mode_t mode);
  int fd() const { return fd_.get(); }
  bool Write(std::string_view bytes);

  // The old file's owner (only a privileged writer can give a file away;
  // any other keeps at least its group where it is a member) and extended
  // attributes, ACLs among them, where the writer may set them. Only when
  // the lock found a file.
  bool KeepOwner();
  void KeepExtendedAttributes();
  bool SetMode(mode_t mode);
  bool SetTimes(const struct timespec (&times)[2]);
  bool Sync();

  // Gives the content the target's name: linked in where the lock found
  // nothing (a name that appeared meanwhile is not replaced: false,
  // EEXIST), else renamed over what stood there.
  bool Commit();

 private:
  bool CreateNamed(mode_t mode);
  void TakeOwnTempName();
  bool LinkAs(const std::string& name);

  const TargetLock& lock_;
  std::string temp_name_;
  UniqueFd fd_;
  // The name the new content has until it is committed; removed when the
  // replacement fails.
  std::string linked_name_;
};

// The locked target's bytes ("" when no file stands there).
bool ReadLocked(const TargetLock& lock, std::string* content);

// Replaces the locked target with bytes (see ReplaceFileContents).
bool ReplaceLocked(const TargetLock& lock, std::string_view bytes);

// Replaces the locked target with what produce writes, straight into the
// new file (see RewriteProfileFile).
bool RewriteLocked(const TargetLock& lock,
                   const std::function<bool(const ByteSink& write)>& produce);

}  // namespace orvak::platform::replace

#endif  // ORVAK_PLATFORM_POSIX_REPLACE_FILE_POSIX_H_
