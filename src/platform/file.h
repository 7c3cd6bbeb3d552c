// Files opened by handle: the text file component and the log.
//
// A FileHandle is a HANDLE on Windows and a descriptor on Linux, carried in a
// pointer-sized integer; kInvalidFile (all bits set) is no file. Share modes
// are advisory on Linux (no other opener is refused there). Positions are
// byte offsets from the start.
//
// Thread safety: distinct handles may be used from any thread; one handle is
// used by one thread at a time. LastFileError() reads the calling thread's
// code.
#ifndef ORVAK_PLATFORM_FILE_H_
#define ORVAK_PLATFORM_FILE_H_

#include <stdint.h>

namespace orvak::platform {

using FileHandle = uintptr_t;
constexpr FileHandle kInvalidFile = ~FileHandle{0};

enum class FileAccess {
  kRead,   // GENERIC_READ
  kWrite,  // GENERIC_WRITE
};

enum class FileCreation {
  kOpenExisting,  // OPEN_EXISTING: fails when the file is missing
  kOpenAlways,    // OPEN_ALWAYS: opens, or creates an empty file
  kCreateAlways,  // CREATE_ALWAYS: creates, or empties an existing file
};

// Origins of a move: FILE_BEGIN, FILE_CURRENT, FILE_END.
enum FileOrigin : int32_t { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };

// The failure value of SeekFile32.
constexpr uint32_t kSeekFailure = 0xFFFFFFFFu;

// What OpenFileHandle takes at the path.
enum class FileKind {
  kAny,  // a disk file, a device or a FIFO (the text file component, the log)
  // A disk file only: anything else is refused, and on Linux refused before
  // it is opened, so that nothing waits on a FIFO or acts on a device. On
  // Linux a write never goes through a symbolic link at the path itself
  // (refused); one in the path's directory part was named by the caller.
  kRegularFile,
};

// CreateFileA with FILE_SHARE_READ, no security attributes,
// FILE_ATTRIBUTE_NORMAL. A directory is never opened. kInvalidFile on
// failure. Linux: the path is read as os/posix/native_path_posix.h
// says ('\' a separator unless the name exists with it; "." and ".." parts
// folded by text); an existing file without any write permission bit
// (read-only, see file_attributes.h) is not opened for writing, also by a
// privileged user, as Windows refuses a read-only file.
FileHandle OpenFileHandle(const char* path, FileAccess access, FileCreation creation,
                          FileKind kind = FileKind::kAny);

// CloseHandle: non-zero on success, 0 on failure or for kInvalidFile.
int32_t CloseFileHandle(FileHandle file);

// ReadFile: reads up to size bytes at the current position; *read receives
// the count (0 at end of file). False on failure (for instance reading a file
// opened for writing). A disk file gives the whole request unless the end
// comes first; a pipe or a device gives what one read takes (at least one
// byte, waiting for it, unless the writer has gone). Linux retries EINTR.
bool ReadFromFile(FileHandle file, void* buffer, uint32_t size, uint32_t* read);

// WriteFile: writes size bytes at the current position; *written receives
// the count. False on failure.
bool WriteToFile(FileHandle file, const void* buffer, uint32_t size, uint32_t* written);

// SetFilePointer without a high part: moves by distance from origin and
// returns the new position, or kSeekFailure (position unchanged) when the
// move fails: no file, a bad origin, a position before the start, or a new
// position that does not fit in 32 bits. A successful move to 0xFFFFFFFF
// also returns kSeekFailure, and LastFileError() is then 0.
uint32_t SeekFile32(FileHandle file, int32_t distance, int32_t origin);

// SetFilePointerEx: moves by a 64-bit distance; *position (may be null)
// receives the new position. False on failure (position unchanged).
bool SeekFile64(FileHandle file, int64_t distance, int32_t origin, int64_t* position);

// GetFileSizeEx: false on failure.
bool GetFileSize64(FileHandle file, uint64_t* size);

// The error code of this thread's last failed call of the functions above
// (GetLastError; Linux: errno), captured when that call failed.
uint32_t LastFileError();

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_FILE_H_
