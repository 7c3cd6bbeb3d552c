#include "platform/system_call_faults.h"

#include <stdint.h>

#include "platform/replace_file.h"

namespace orvak::platform {
namespace sys {
namespace {

// Counting starts with a thread's first FailReplaceSystemCall, so that a
// program which never injects faults never counts.
struct FaultState {
  bool counting = false;
  int32_t fail_at = 0;  // the call to fail, counted from 1; 0: none
  int32_t made = 0;
  const char* failed = "";
};

thread_local FaultState t_faults;

}  // namespace

bool FailThisCall(const char* name) {
  FaultState& faults = t_faults;
  if (!faults.counting) return false;
  ++faults.made;
  if (faults.fail_at <= 0 || faults.made != faults.fail_at) return false;
  faults.failed = name;
  return true;
}

}  // namespace sys

void FailReplaceSystemCall(int32_t n) {
  sys::t_faults = sys::FaultState{true, n > 0 ? n : 0, 0, ""};
}

int32_t ReplaceSystemCallsMade() { return sys::t_faults.made; }

const char* FailedReplaceSystemCall() { return sys::t_faults.failed; }

}  // namespace orvak::platform
