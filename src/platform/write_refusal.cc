/*
 * Maps each refusal reason to a string literal, so the returned text stays valid for the whole run
 * and the caller never frees it.
 */
#include "platform/write_refusal.h"

namespace orvak::platform {

const char* WriteRefusalText(WriteRefusal refusal) {
  switch (refusal) {
    case WriteRefusal::kPlantedLink:
      return "it is a link that another user owns in a shared sticky directory, which a writer "
             "does not follow";
    case WriteRefusal::kPlantedFile:
      return "it is a file that another user owns in a shared sticky directory, which a writer "
             "does not take over";
    case WriteRefusal::kLocked:
      return "the file is locked by another process";
    case WriteRefusal::kNoNewFiles:
      return "its directory does not allow new files, and the file is only ever replaced as a "
             "whole, never written in place";
    case WriteRefusal::kNone:
      break;
  }
  // Without a default case, a value outside the enumerators also ends here, with empty text rather
  // than null.
  return "";
}

}  // namespace orvak::platform
