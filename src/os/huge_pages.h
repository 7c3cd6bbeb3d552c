// Huge pages for the large buffers of the profile reads.
//
// Fresh memory reaches a process one page at a time, and for a buffer of
// many megabytes taking those pages costs more than filling them: on a
// virtual machine several times more than parsing the bytes in them. Where
// the system offers huge pages for the asking, a buffer that asks takes
// them 2 MiB at a time instead. Where it does not (Windows gives large
// pages only to privileged callers, for memory allocated as such), the
// buffer stays as it is.
//
// Thread safety: may be called from any thread.
#ifndef ORVAK_OS_HUGE_PAGES_H_
#define ORVAK_OS_HUGE_PAGES_H_

#include <stddef.h>

namespace orvak::platform {

// Asks for huge pages behind the whole pages of [data, data + size) when
// size is large enough to hold some; smaller buffers are left alone. Only
// a hint: the memory stays the caller's and works the same without them.
void PreferHugePages(void* data, size_t size);

}  // namespace orvak::platform

#endif  // ORVAK_OS_HUGE_PAGES_H_
