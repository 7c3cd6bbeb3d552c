#include "platform/file.h"

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace orvak::platform {
namespace {

thread_local uint32_t t_last_error = 0;

// Records the error of the call that just failed: every caller reads
// GetLastError on the line after that call (or passes its own code).
void RecordError(DWORD error) { t_last_error = error; }

// kInvalidFile is INVALID_HANDLE_VALUE, which is also the pseudo handle of
// the current process: CloseHandle would succeed on it. Refused here.
bool IsFile(FileHandle file) {
  if (file != kInvalidFile && file != 0) return true;
  RecordError(ERROR_INVALID_HANDLE);
  return false;
}

HANDLE Native(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

DWORD Disposition(FileCreation creation) {
  switch (creation) {
    case FileCreation::kOpenExisting:
      return OPEN_EXISTING;
    case FileCreation::kOpenAlways:
      return OPEN_ALWAYS;
    case FileCreation::kCreateAlways:
      return CREATE_ALWAYS;
  }
  return OPEN_EXISTING;
}

// The position a SetFilePointer-style move starts from.
bool OriginBase(FileHandle file, int32_t origin, int64_t* base) {
  LARGE_INTEGER value{};
  BOOL ok;
  switch (origin) {
    case kFromStart:
      *base = 0;
      return true;
    case kFromCurrent:
      ok = SetFilePointerEx(Native(file), value, &value, FILE_CURRENT);
      break;
    case kFromEnd:
      ok = GetFileSizeEx(Native(file), &value);
      break;
    default:
      RecordError(ERROR_INVALID_PARAMETER);
      return false;
  }
  if (!ok) {
    RecordError(GetLastError());
    return false;
  }
  *base = value.QuadPart;
  return true;
}

}  // namespace

FileHandle OpenFileHandle(const char* path, FileAccess access, FileCreation creation,
                          FileKind kind) {
  if (path == nullptr) {
    RecordError(ERROR_INVALID_PARAMETER);
    return kInvalidFile;
  }
  HANDLE file =
      CreateFileA(path, access == FileAccess::kRead ? GENERIC_READ : GENERIC_WRITE, FILE_SHARE_READ,
                  nullptr, Disposition(creation), FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    RecordError(GetLastError());
    return kInvalidFile;
  }
  if (kind == FileKind::kRegularFile && GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    RecordError(ERROR_ACCESS_DENIED);
    return kInvalidFile;
  }
  return reinterpret_cast<FileHandle>(file);
}

int32_t CloseFileHandle(FileHandle file) {
  if (!IsFile(file)) return 0;
  if (!CloseHandle(Native(file))) {
    RecordError(GetLastError());
    return 0;
  }
  return 1;
}

bool ReadFromFile(FileHandle file, void* buffer, uint32_t size, uint32_t* read) {
  DWORD count = 0;
  bool ok = IsFile(file);
  if (ok && !ReadFile(Native(file), buffer, size, &count, nullptr)) {
    RecordError(GetLastError());
    ok = false;
  }
  if (read != nullptr) *read = count;
  return ok;
}

bool WriteToFile(FileHandle file, const void* buffer, uint32_t size, uint32_t* written) {
  DWORD count = 0;
  bool ok = IsFile(file);
  if (ok && !WriteFile(Native(file), buffer, size, &count, nullptr)) {
    RecordError(GetLastError());
    ok = false;
  }
  if (written != nullptr) *written = count;
  return ok;
}

uint32_t SeekFile32(FileHandle file, int32_t distance, int32_t origin) {
  // Not SetFilePointer itself: Wine moves past 4 GiB and returns the low
  // part, where Windows fails and leaves the position alone.
  int64_t base = 0;
  if (!IsFile(file) || !OriginBase(file, origin, &base)) return kSeekFailure;
  const int64_t target = base + distance;
  if (target < 0 || target > MAXDWORD) {
    RecordError(target < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
    return kSeekFailure;
  }
  LARGE_INTEGER position;
  position.QuadPart = target;
  if (!SetFilePointerEx(Native(file), position, nullptr, FILE_BEGIN)) {
    RecordError(GetLastError());
    return kSeekFailure;
  }
  // A real position that equals the failure value: SetFilePointer's callers
  // tell it apart by the error code 0.
  if (target == kSeekFailure) RecordError(NO_ERROR);
  return static_cast<uint32_t>(target);
}

bool SeekFile64(FileHandle file, int64_t distance, int32_t origin, int64_t* position) {
  if (!IsFile(file)) return false;
  LARGE_INTEGER move;
  move.QuadPart = distance;
  LARGE_INTEGER moved{};
  if (!SetFilePointerEx(Native(file), move, &moved, static_cast<DWORD>(origin))) {
    RecordError(GetLastError());
    return false;
  }
  if (position != nullptr) *position = moved.QuadPart;
  return true;
}

bool GetFileSize64(FileHandle file, uint64_t* size) {
  LARGE_INTEGER value{};
  if (!IsFile(file)) return false;
  if (!GetFileSizeEx(Native(file), &value)) {
    RecordError(GetLastError());
    return false;
  }
  if (size != nullptr) *size = static_cast<uint64_t>(value.QuadPart);
  return true;
}

uint32_t LastFileError() { return t_last_error; }

}  // namespace orvak::platform
