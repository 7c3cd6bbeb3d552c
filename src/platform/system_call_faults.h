// The table of system calls behind file replacement (platform/replace_file.h)
// and the fault that a test can set on it: what the posix/ and win32/
// tables share.
//
// Thread safety: the fault counters are per thread.
#ifndef ORVAK_PLATFORM_SYSTEM_CALL_FAULTS_H_
#define ORVAK_PLATFORM_SYSTEM_CALL_FAULTS_H_

namespace orvak::platform::sys {

// One entry of a table: the call's name and the function that makes it.
template <typename Function>
struct SystemCall {
  const char* name;
  Function* call;
};

// True when this call is the one a test asked to fail (the call must then
// not be made); counts it while a test is counting.
bool FailThisCall(const char* name);

// For tests: every later call of this thread through the entry named name
// fails with error, without being made and without being counted, as on a
// system that refuses that call; a null name ends it. FailReplaceSystemCall
// leaves it as it is.
void RefuseCalls(const char* name, int error);

// The error that RefuseCalls set for the call of that name (0: none).
int RefusalOf(const char* name);

}  // namespace orvak::platform::sys

#endif  // ORVAK_PLATFORM_SYSTEM_CALL_FAULTS_H_
