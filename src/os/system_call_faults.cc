#include "os/system_call_faults.h"

#include <errno.h>
#include <string.h>

#include "os/static_tls.h"

namespace orvak::platform {
namespace sys {
namespace {

// Counting starts with a thread's first FailSystemCall, so that a program
// which never injects faults never counts.
struct FaultState {
  bool counting = false;
  int32_t fail_at = 0;  // the call to fail, counted from 1; 0: none
  int fail_error = EIO;
  int32_t made = 0;
  const char* failed = "";
  // The call refused by RefuseCalls (null: none) and its error.
  const char* refused = nullptr;
  int refused_error = 0;
};

thread_local FaultState t_faults ORVAK_STATIC_TLS;

}  // namespace

bool FailThisCall(const char* name) {
  FaultState& faults = t_faults;
  if (!faults.counting) return false;
  ++faults.made;
  if (faults.fail_at <= 0 || faults.made != faults.fail_at) return false;
  faults.failed = name;
  return true;
}

int FailedCallError() { return t_faults.fail_error; }

void FailSystemCall(int32_t n, int error) {
  FaultState& faults = t_faults;
  faults.counting = true;
  faults.fail_at = n > 0 ? n : 0;
  faults.fail_error = error;
  faults.made = 0;
  faults.failed = "";
}

int32_t SystemCallsMade() { return t_faults.made; }

const char* FailedSystemCall() { return t_faults.failed; }

void RefuseCalls(const char* name, int error) {
  t_faults.refused = name;
  t_faults.refused_error = error;
}

int RefusalOf(const char* name) {
  const FaultState& faults = t_faults;
  return faults.refused != nullptr && strcmp(faults.refused, name) == 0 ? faults.refused_error : 0;
}

}  // namespace sys
}  // namespace orvak::platform
