/*
 * Turns what stat reports about a file into a FileVersion and reads the real-time clock in the
 * same nanosecond unit, so that file times and the current time can be compared directly.
 */
#include "platform/file_version.h"

#include <time.h>

#include "os/posix/native_path_posix.h"
#include "os/posix/system_calls_posix.h"
#include "platform/posix/file_version_posix.h"

namespace orvak::platform {
namespace {

// The cast comes before the multiplication, so the product is 64 bits wide whatever the width of
// time_t: 2 s and 5 ns give 2'000'000'005.
int64_t Nanoseconds(const struct timespec& time) {
  return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

}  // namespace

FileVersion VersionOfStatus(const struct stat& status) {
  FileVersion version;
  version.exists = true;
  version.volume = static_cast<uint64_t>(status.st_dev);
  version.index = static_cast<uint64_t>(status.st_ino);
  version.size = static_cast<uint64_t>(status.st_size);
  version.modified = Nanoseconds(status.st_mtim);
  version.changed = Nanoseconds(status.st_ctim);
  return version;
}

FileVersion GetFileVersion(const char* path) {
  if (path == nullptr) return FileVersion();
  const NativePath native(path);
  struct stat status;
  // ok() is tested first, so an overlong path never reaches stat as an empty string; status is
  // read only after stat has filled it.
  if (!native.ok() || sys::Call(sys::Calls().stat, native.c_str(), &status) != 0) {
    return FileVersion();
  }
  return VersionOfStatus(status);
}

// The file times are taken from the real-time clock (in coarse ticks).
int64_t FileClockNow() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
}

const int64_t kFileClockUnitsPerMs = 1'000'000;

}  // namespace orvak::platform
