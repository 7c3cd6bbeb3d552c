// A file opened for appending: the shared log file of the factory module.
//
// The handle is a platform/file.h FileHandle (close it with CloseFileHandle;
// write with WriteToFile). Every write lands at the file's current end, also
// when other handles or processes append to the same file at the same time,
// so lines of several processes sharing one log never overwrite each other.
// Other openers may read and append while the handle is open.
//
// Thread safety: may be called from any thread.
#ifndef ORVAK_PLATFORM_APPEND_FILE_H_
#define ORVAK_PLATFORM_APPEND_FILE_H_

#include "platform/file.h"

namespace orvak::platform {

// Opens path for appending, creating an empty file when it is missing (its
// directory must exist). kInvalidFile on failure.
FileHandle OpenFileForAppend(const char* path);

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_APPEND_FILE_H_
