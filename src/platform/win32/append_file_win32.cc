#include "platform/append_file.h"

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace orvak::platform {

FileHandle OpenFileForAppend(const char* path) {
  if (path == nullptr || *path == '\0') return kInvalidFile;
  // FILE_APPEND_DATA without FILE_WRITE_DATA: the system puts every write
  // at the end of the file, whatever the handle's position.
  HANDLE file =
      CreateFileA(path, FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? kInvalidFile : reinterpret_cast<FileHandle>(file);
}

}  // namespace orvak::platform
