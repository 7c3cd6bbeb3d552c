// Comparing, measuring, reading and writing whole files.
#include <string.h>

#include <new>
#include <vector>

#include "components/filesystem/file_system_component.h"
#include "platform/file.h"
#include "platform/file_attributes.h"
#include "runtime/path_functions.h"

namespace orvak {
namespace {

using platform::FileAccess;
using platform::FileCreation;
using platform::FileHandle;

// Larger than the 1024 bytes the comparison needs: the result is the same,
// with far fewer calls.
constexpr uint32_t kCompareChunk = 256 * 1024;

// A handle of a disk file, closed when it goes out of scope. Nothing else
// is opened: a device or a FIFO would keep a read or a comparison waiting,
// or take a write.
class OpenFile {
 public:
  OpenFile(const char* path, FileAccess access, FileCreation creation)
      : handle_(path != nullptr ? platform::OpenFileHandle(path, access, creation,
                                                           platform::FileKind::kRegularFile)
                                : platform::kInvalidFile) {}
  ~OpenFile() {
    if (ok()) platform::CloseFileHandle(handle_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  bool ok() const { return handle_ != platform::kInvalidFile; }
  FileHandle get() const { return handle_; }

 private:
  FileHandle handle_;
};

// Reads until size bytes are in or the file ends, over short counts of the
// platform. False on a failed read; *done has what arrived.
bool ReadFully(FileHandle file, char* buffer, uint32_t size, uint32_t* done) {
  *done = 0;
  while (*done < size) {
    uint32_t got = 0;
    if (!platform::ReadFromFile(file, buffer + *done, size - *done, &got)) return false;
    if (got == 0) break;
    *done += got;
  }
  return true;
}

uint32_t WriteFully(FileHandle file, const char* data, uint32_t size) {
  uint32_t done = 0;
  while (done < size) {
    uint32_t put = 0;
    if (!platform::WriteToFile(file, data + done, size - done, &put) || put == 0) break;
    done += put;
  }
  return done;
}

// Without memory for the buffers the files count as different.
bool SameContents(FileHandle a, FileHandle b) {
  std::vector<char> buffer_a;
  std::vector<char> buffer_b;
  try {
    buffer_a.resize(kCompareChunk);
    buffer_b.resize(kCompareChunk);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (;;) {
    uint32_t got_a = 0;
    uint32_t got_b = 0;
    if (!ReadFully(a, buffer_a.data(), kCompareChunk, &got_a) ||
        !ReadFully(b, buffer_b.data(), kCompareChunk, &got_b) || got_a != got_b) {
      return false;
    }
    if (got_a == 0) return true;
    if (memcmp(buffer_a.data(), buffer_b.data(), got_a) != 0) return false;
  }
}

}  // namespace

int32_t FileSystemComponent::CompareFiles(const char* path_a, const char* path_b) noexcept {
  if (PathExists(ID_FILE_SYSTEM, path_a, 1) == 0 || PathExists(ID_FILE_SYSTEM, path_b, 1) == 0) {
    return 0;
  }
  const OpenFile a(path_a, FileAccess::kRead, FileCreation::kOpenExisting);
  const OpenFile b(path_b, FileAccess::kRead, FileCreation::kOpenExisting);
  uint64_t size_a = 0;
  uint64_t size_b = 0;
  if (!a.ok() || !b.ok() || !platform::GetFileSize64(a.get(), &size_a) ||
      !platform::GetFileSize64(b.get(), &size_b) || size_a != size_b) {
    return 0;
  }
  return SameContents(a.get(), b.get()) ? 1 : 0;
}

uint32_t FileSystemComponent::GetFileSizeLow(const char* path) noexcept {
  const OpenFile file(path, FileAccess::kRead, FileCreation::kOpenExisting);
  uint64_t size = 0;
  if (!file.ok() || !platform::GetFileSize64(file.get(), &size)) return 0;
  return static_cast<uint32_t>(size);
}

int32_t FileSystemComponent::IsReadOnly(const char* path) noexcept {
  const uint32_t attributes = platform::GetPathAttributes(path);
  return attributes != platform::kInvalidAttributes &&
                 (attributes & platform::kAttributeReadOnly) != 0
             ? 1
             : 0;
}

int32_t FileSystemComponent::ReadFileData(void* buffer, int32_t size, const char* path) noexcept {
  if (buffer == nullptr || size <= 0 || PathExists(ID_FILE_SYSTEM, path, 1) == 0) return 0;
  const OpenFile file(path, FileAccess::kRead, FileCreation::kOpenExisting);
  if (!file.ok()) return 0;
  uint32_t done = 0;
  ReadFully(file.get(), static_cast<char*>(buffer), static_cast<uint32_t>(size), &done);
  return static_cast<int32_t>(done);
}

int32_t FileSystemComponent::WriteFileData(const void* data, int32_t length, const char* path,
                                           int32_t append) noexcept {
  // Nothing is opened (or emptied) for a request that cannot be carried out.
  if (path == nullptr || length < 0 || (data == nullptr && length > 0)) return 0;
  const OpenFile file(path, FileAccess::kWrite,
                      append != 0 ? FileCreation::kOpenAlways : FileCreation::kCreateAlways);
  if (!file.ok()) return 0;
  if (append != 0 && !platform::SeekFile64(file.get(), 0, platform::kFromEnd, nullptr)) return 0;
  if (length == 0) return 0;
  return static_cast<int32_t>(
      WriteFully(file.get(), static_cast<const char*>(data), static_cast<uint32_t>(length)));
}

}  // namespace orvak
