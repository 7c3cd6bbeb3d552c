#include "platform/write_refusal.h"

namespace orvak::platform {

WriteRefusal WriteRefusalOf(const char* /*path*/, WriteKind /*kind*/) {
  return WriteRefusal::kNone;
}

}  // namespace orvak::platform
