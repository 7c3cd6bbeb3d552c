// Before any header: the C++ library may define NOMINMAX itself.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include "platform/directory_search.h"

#include <string.h>

#include <windows.h>

namespace orvak::platform {

// Owns the search handle: the destructor closes it, so resetting state_ or destroying the search
// ends the enumeration.
struct DirectorySearch::State {
  HANDLE handle = INVALID_HANDLE_VALUE;
  ~State() {
    if (handle != INVALID_HANDLE_VALUE) FindClose(handle);
  }
};

namespace {

void Fill(const WIN32_FIND_DATAA& data, DirectoryEntry* entry) {
  // Copies the full size of entry->name whatever the name's length, so that array must be no
  // larger than cFileName.
  memcpy(entry->name, data.cFileName, sizeof(entry->name));
  entry->name[sizeof(entry->name) - 1] = '\0';
  entry->attributes = data.dwFileAttributes;
  // Widened before the shift, which would be undefined on a 32-bit DWORD. High 1 and low 5 give
  // 4294967301.
  entry->size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

DirectorySearch::DirectorySearch() = default;
DirectorySearch::~DirectorySearch() = default;

bool DirectorySearch::Open(const char* pattern, SearchDetail /*detail*/, DirectoryEntry* entry) {
  // Comes first, so an Open that fails also ends the previous search, and Next then returns false.
  state_.reset();
  if (pattern == nullptr || pattern[0] == '\0' || entry == nullptr) return false;
  WIN32_FIND_DATAA data;
  const HANDLE handle = FindFirstFileA(pattern, &data);
  if (handle == INVALID_HANDLE_VALUE) return false;
  state_ = std::make_unique<State>();
  state_->handle = handle;
  // FindFirstFileA already delivers the first match, so Next starts with the second.
  Fill(data, entry);
  return true;
}

bool DirectorySearch::Next(DirectoryEntry* entry) {
  if (state_ == nullptr || entry == nullptr) return false;
  WIN32_FIND_DATAA data;
  if (!FindNextFileA(state_->handle, &data)) return false;
  Fill(data, entry);
  return true;
}

}  // namespace orvak::platform
