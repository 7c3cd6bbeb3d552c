// Attacks as another local user makes them: a child process that drops to
// nobody (uid and gid 65534) plants names in a shared directory (sticky,
// world-writable, as /tmp) inside the test's own temporary directory, and
// the writer under test runs as the test's user. Linux only; a test that
// is not root cannot drop privileges and skips (WhyNoOtherUser).
#ifndef ORVAK_TESTS_SUPPORT_OTHER_USER_H_
#define ORVAK_TESTS_SUPPORT_OTHER_USER_H_

#include <sys/types.h>

#include <functional>
#include <string>

#include "support/temp_dir.h"

namespace orvak::testing {

constexpr uid_t kNobody = 65534;

// "" when this process can act as nobody; else why not, for GTEST_SKIP.
std::string WhyNoOtherUser();

// Runs body in a child process as nobody; its exit status (0: success),
// 98 when privileges could not be dropped, -1 when the child did not exit.
int RunAsNobody(const std::function<bool()>& body);

// A directory called name inside dir with mode 01777, owned by the test's
// user, as /tmp is root's; dir is made traversable for other users.
std::string MakeSharedDirectory(const TempDir& dir, const std::string& name = "shared");

// nobody makes a symbolic link at link pointing to target; true when done.
bool PlantLink(const std::string& target, const std::string& link);

// nobody makes a file at path holding content (mode 0666); true when done.
bool PlantFile(const std::string& path, const std::string& content);

}  // namespace orvak::testing

#endif  // ORVAK_TESTS_SUPPORT_OTHER_USER_H_
