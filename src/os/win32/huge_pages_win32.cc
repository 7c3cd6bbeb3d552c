#include "os/huge_pages.h"

namespace orvak::platform {

// Large pages on Windows need a privilege and memory allocated for them;
// an ordinary buffer keeps its ordinary pages.
void PreferHugePages(void*, size_t) {}

}  // namespace orvak::platform
