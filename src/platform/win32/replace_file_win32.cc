#include "platform/replace_file.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>

#include "os/system_call_faults.h"

namespace orvak::platform {
namespace {

using sys::SystemCall;

// The system calls of the replacement, through one table so that a test can
// make any one of them fail (FailReplaceSystemCall).
struct SystemCallTable {
  SystemCall<DWORD WINAPI(LPCSTR)> get_attributes;
  SystemCall<UINT WINAPI(LPCSTR, LPCSTR, UINT, LPSTR)> temp_name;
  SystemCall<HANDLE WINAPI(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE)>
      create_file;
  SystemCall<BOOL WINAPI(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED)> write_file;
  SystemCall<BOOL WINAPI(HANDLE)> flush;
  SystemCall<BOOL WINAPI(HANDLE)> close;
  SystemCall<BOOL WINAPI(LPCSTR, LPCSTR, DWORD)> move;
};

const SystemCallTable kCalls = {
    {"GetFileAttributesA", &GetFileAttributesA},
    {"GetTempFileNameA", &GetTempFileNameA},
    {"CreateFileA", &CreateFileA},
    {"WriteFile", &WriteFile},
    {"FlushFileBuffers", &FlushFileBuffers},
    {"CloseHandle", &CloseHandle},
    {"MoveFileExA", &MoveFileExA},
};

// Makes the call, unless a test made it fail: then failure, with the error
// a failing disk gives.
template <typename Function, typename Result, typename... Args>
Result Call(const SystemCall<Function>& entry, Result failure, Args... args) {
  if (sys::FailThisCall(entry.name)) {
    SetLastError(ERROR_IO_DEVICE);
    return failure;
  }
  return entry.call(args...);
}

std::string DirectoryOf(const char* path) {
  const std::string text(path);
  const size_t separator = text.find_last_of("\\/");
  return separator == std::string::npos ? std::string(".") : text.substr(0, separator + 1);
}

// A temporary file beside the target, removed unless it was moved.
class TempFile {
 public:
  ~TempFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    if (name_[0] != '\0') DeleteFileA(name_);
  }

  bool Create(const char* target) {
    if (Call(kCalls.temp_name, UINT{0}, DirectoryOf(target).c_str(), "ovk", UINT{0}, name_) == 0) {
      name_[0] = '\0';
      return false;
    }
    handle_ = Call(kCalls.create_file, INVALID_HANDLE_VALUE, static_cast<LPCSTR>(name_),
                   DWORD{GENERIC_WRITE}, DWORD{0}, static_cast<LPSECURITY_ATTRIBUTES>(nullptr),
                   DWORD{TRUNCATE_EXISTING}, DWORD{FILE_ATTRIBUTE_NORMAL}, HANDLE{nullptr});
    return handle_ != INVALID_HANDLE_VALUE;
  }

  bool WriteAndFlush(std::string_view bytes) {
    while (!bytes.empty()) {
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
      DWORD written = 0;
      if (!Call(kCalls.write_file, FALSE, handle_, static_cast<LPCVOID>(bytes.data()), chunk,
                &written, static_cast<LPOVERLAPPED>(nullptr)) ||
          written == 0) {
        return false;
      }
      bytes.remove_prefix(written);
    }
    if (!Call(kCalls.flush, FALSE, handle_)) return false;
    // A close that fails has still given the handle back, so a failure made
    // by a test is reported after the call: the temporary file can then be
    // deleted as after any other failure.
    const bool fail = sys::FailThisCall(kCalls.close.name);
    const bool closed = kCalls.close.call(std::exchange(handle_, INVALID_HANDLE_VALUE)) != FALSE;
    return closed && !fail;
  }

  bool MoveOver(const char* target) {
    if (!Call(kCalls.move, FALSE, static_cast<LPCSTR>(name_), target,
              DWORD{MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH})) {
      return false;
    }
    name_[0] = '\0';
    return true;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  char name_[MAX_PATH] = "";
};

}  // namespace

bool ReplaceFileContents(const char* path, std::string_view bytes) {
  if (path == nullptr || *path == '\0') return false;
  try {
    // A read-only file or a directory in the file's place is not replaced.
    const DWORD attributes = Call(kCalls.get_attributes, INVALID_FILE_ATTRIBUTES, path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_NOT_FOUND) return false;
    } else if ((attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
      return false;
    }
    TempFile temp;
    return temp.Create(path) && temp.WriteAndFlush(bytes) && temp.MoveOver(path);
  } catch (...) {
    return false;
  }
}

}  // namespace orvak::platform
