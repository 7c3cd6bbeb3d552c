// Directory search: FindFirstFileA / FindNextFileA / FindClose.
//
// A search pattern is a directory part and a mask ("dir\*.*", "dir/*.txt").
// Entries come in the system's order; "." and ".." come first in a directory
// that has them, when the mask matches them (callers skip them by name). A
// mask without wildcards gives the entry itself. A pattern ending in a
// separator finds nothing.
//
// Windows: the system's search, matching without regard to case, long and
// short names. Linux: the rules of platform/wildcard_match.h, matching case
// (the file system does), long names only; '\' is accepted as a separator.
// A symbolic link is reported as what it points to, with
// kAttributeReparsePoint added (Windows: links and junctions carry it too),
// so that a walk can decline to enter it; a link whose target is missing is
// reported as a file.
//
// Thread safety: one search object per thread; searches are independent.
#ifndef ORVAK_PLATFORM_DIRECTORY_SEARCH_H_
#define ORVAK_PLATFORM_DIRECTORY_SEARCH_H_

#include <stdint.h>

#include <memory>

namespace orvak::platform {

constexpr uint32_t kAttributeReparsePoint = 0x400;

struct DirectoryEntry {
  char name[260];       // the entry's name, without its directory
  uint32_t attributes;  // platform/file_attributes.h values, plus the above
  uint64_t size;        // bytes; 0 for a directory
};

enum class SearchDetail {
  kNamesOnly,  // only name is filled (Linux: no status read per entry)
  kFull,       // name, attributes and size
};

class DirectorySearch {
 public:
  DirectorySearch();
  ~DirectorySearch();  // closes the search
  DirectorySearch(const DirectorySearch&) = delete;
  DirectorySearch& operator=(const DirectorySearch&) = delete;

  // Starts a search and delivers its first entry into *entry. False when the
  // pattern is null or empty, cannot be searched, or nothing matches; a
  // search already open is closed first.
  bool Open(const char* pattern, SearchDetail detail, DirectoryEntry* entry);
  // The next entry; false at the end of the listing or when no search is
  // open.
  bool Next(DirectoryEntry* entry);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_DIRECTORY_SEARCH_H_
