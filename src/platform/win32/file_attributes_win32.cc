#include "platform/file_attributes.h"

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

namespace orvak::platform {

uint32_t GetPathAttributes(const char* path) {
  if (path == nullptr) return kInvalidAttributes;
  return GetFileAttributesA(path);
}

bool IsSymbolicLink(const char* path) {
  if (path == nullptr) return false;
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool PathAccessible(const char* path) { return path != nullptr && _access(path, 0) == 0; }

// Opened without any access right, so no share mode of another opener
// stands in the way; directories need the backup-semantics flag.
bool GetFileStamp(const char* path, FileStamp* stamp) {
  if (path == nullptr || stamp == nullptr) return false;
  const HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(handle, &info) != FALSE;
  FILE_BASIC_INFO basic = {};
  const bool have_change_time =
      ok && GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof(basic)) != FALSE;
  CloseHandle(handle);
  if (!ok) return false;
  stamp->changed = have_change_time ? basic.ChangeTime.QuadPart : 0;
  stamp->volume = info.dwVolumeSerialNumber;
  stamp->index = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  stamp->size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  stamp->modified = static_cast<int64_t>((uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                         info.ftLastWriteTime.dwLowDateTime);
  return true;
}

}  // namespace orvak::platform
