#include "platform/file_version.h"

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace orvak::platform {
namespace {

int64_t FileTimeValue(const FILETIME& time) {
  return static_cast<int64_t>((uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
}

}  // namespace

// Opened for its attributes only, so no share mode of another opener stands
// in the way; directories need the backup-semantics flag. A file system
// that gives no change time leaves it 0: its versions then rest on the
// identity, size and write time.
FileVersion GetFileVersion(const char* path) {
  FileVersion version;
  if (path == nullptr) return version;
  const HANDLE handle = CreateFileA(path, FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return version;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(handle, &info) != FALSE;
  FILE_BASIC_INFO basic = {};
  const bool have_change_time =
      ok && GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof(basic)) != FALSE;
  CloseHandle(handle);
  if (!ok) return version;
  version.exists = true;
  version.volume = info.dwVolumeSerialNumber;
  version.index = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  version.size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  version.modified = FileTimeValue(info.ftLastWriteTime);
  version.changed = have_change_time ? basic.ChangeTime.QuadPart : 0;
  return version;
}

// FILETIME units: 100 ns since 1601, the clock of the file times.
int64_t FileClockNow() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return FileTimeValue(now);
}

const int64_t kFileClockUnitsPerMs = 10'000;

}  // namespace orvak::platform
