// Before any header: the C++ library may define NOMINMAX itself.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include "platform/file_operations.h"

#include <string.h>

#include <windows.h>

namespace orvak::platform {
namespace {

// The volume and file index of path (a directory too), or false.
bool Identify(const char* path, BY_HANDLE_FILE_INFORMATION* info) {
  const HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const BOOL ok = GetFileInformationByHandle(handle, info);
  CloseHandle(handle);
  return ok != 0;
}

bool SameFile(const char* a, const char* b) {
  BY_HANDLE_FILE_INFORMATION first;
  BY_HANDLE_FILE_INFORMATION second;
  return Identify(a, &first) && Identify(b, &second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

// A rename that changes only the case of the name is the one move of a file
// onto itself that means something.
bool CaseOnlyRename(const char* a, const char* b) {
  return strcmp(a, b) != 0 && _stricmp(a, b) == 0;
}

}  // namespace

bool MakeDirectory(const char* path) {
  return path != nullptr && CreateDirectoryA(path, nullptr) != 0;
}

bool MovePath(const char* existing, const char* target) {
  if (existing == nullptr || target == nullptr) return false;
  if (SameFile(existing, target) && !CaseOnlyRename(existing, target)) return false;
  return MoveFileA(existing, target) != 0;
}

bool CopyFileOver(const char* source, const char* target) {
  if (source == nullptr || target == nullptr) return false;
  // CopyFileA refuses this too (sharing violation); checked here so that no
  // version of the system can empty the source.
  if (SameFile(source, target)) return false;
  return CopyFileA(source, target, FALSE) != 0;
}

}  // namespace orvak::platform
