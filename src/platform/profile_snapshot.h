// A profile (INI) file as it is at one moment, for a reader that asks it for
// several values and keeps it while the file's version (file_version.h)
// stays the same: each value is what ReadProfileString (profile.h) gives for
// the file at that moment, taken from the file at most once.
//
// Linux: the whole file is read and parsed when the snapshot is taken, and
// version() is the version of the bytes that were read. Windows: each value
// is read with the system's profile function the first time it is asked
// for, and kept; version() is the version seen when the snapshot was taken.
//
// Thread safety: a snapshot may be read from any number of threads at once.
#ifndef ORVAK_PLATFORM_PROFILE_SNAPSHOT_H_
#define ORVAK_PLATFORM_PROFILE_SNAPSHOT_H_

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file_version.h"

namespace orvak::platform {

class ProfileSnapshot {
 public:
  virtual ~ProfileSnapshot() = default;

  // The file's name as given.
  const std::string& path() const { return path_; }
  // The version the values belong to; exists is false for a missing file
  // (every value is then its default).
  const FileVersion& version() const { return version_; }
  // False when the file changed while it was read: the values are of no
  // one version, so the snapshot must not stand for version() later.
  bool whole() const { return whole_; }

  // The value ReadProfileString gives for section/key with default_value
  // (each not null), whole: as it would come into a buffer large enough
  // (Windows: one of more than 1024 characters comes cut to 1024, more than
  // any reader takes). The text stays valid while the snapshot, or
  // *scratch, lives.
  virtual std::string_view Value(const char* section, const char* key, const char* default_value,
                                 std::string* scratch) const = 0;

 protected:
  ProfileSnapshot(std::string path, const FileVersion& version, bool whole)
      : path_(std::move(path)), version_(version), whole_(whole) {}

 private:
  const std::string path_;
  const FileVersion version_;
  const bool whole_;
};

// Takes a snapshot of the file at path (not null). A file that is missing,
// cannot be read or holds no narrow text gives every value its default, as
// ReadProfileString does. Throws std::bad_alloc when memory runs out.
std::shared_ptr<const ProfileSnapshot> TakeProfileSnapshot(const char* path);

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_PROFILE_SNAPSHOT_H_
