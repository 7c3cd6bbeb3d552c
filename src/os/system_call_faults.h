// The tables of system calls behind the platform seam's file code and the
// faults that a test can set on them: what the posix/ and win32/ tables
// share. Every file call of the Linux seam goes through its table (as
// SQLite's OS layer makes its calls), so that a test can make any one call
// fail, with the error it chooses, and see what the operation leaves.
//
// Thread safety: the fault counters are per thread.
#ifndef ORVAK_OS_SYSTEM_CALL_FAULTS_H_
#define ORVAK_OS_SYSTEM_CALL_FAULTS_H_

#include <stdint.h>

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

// The error the failed call gives (an errno value; a Windows table gives
// its own disk error instead).
int FailedCallError();

// For tests: after FailSystemCall(n, error), the n-th call of this thread
// through a table (1 = the next) fails with error, without being made; n
// <= 0 makes none fail. Each call resets the count.
void FailSystemCall(int32_t n, int error);

// The calls this thread made through the tables since the last
// FailSystemCall (or FailReplaceSystemCall), and the name of the one made
// to fail ("" when none was).
int32_t SystemCallsMade();
const char* FailedSystemCall();

// For tests: every later call of this thread through the entry named name
// fails with error, without being made and without being counted, as on a
// system that refuses that call; a null name ends it. FailSystemCall
// leaves it as it is.
void RefuseCalls(const char* name, int error);

// The error that RefuseCalls set for the call of that name (0: none).
int RefusalOf(const char* name);

}  // namespace orvak::platform::sys

#endif  // ORVAK_OS_SYSTEM_CALL_FAULTS_H_
