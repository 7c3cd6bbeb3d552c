// Replacing a file's whole content at once.
//
// Thread safety: every function may be called from any thread.
#ifndef ORVAK_PLATFORM_REPLACE_FILE_H_
#define ORVAK_PLATFORM_REPLACE_FILE_H_

#include <stdint.h>

#include <functional>
#include <string_view>

namespace orvak::platform {

// Takes the next piece of a new file's content; false when it could not be
// written (the writer then stops and returns false).
using ByteSink = std::function<bool(std::string_view bytes)>;

// Replaces the content of the file at path with bytes, creating the file
// when it is missing (its directory must exist). Readers, and a crash at
// any moment, see the old or the new content, never a mix or an empty file.
// True when the new content is on disk (synced). False on failure, with the
// old content (or no file) left as it was; the one exception is a failed
// sync of the directory after the new content took the file's name: the
// new content is then in place but may not survive a power loss. A
// read-only file and a directory in the file's place are refused.
//
// Linux: a symbolic link is followed to its target, which is replaced. The
// new content is written into an unnamed temporary file in the target's
// directory (a named one where the file system refuses unnamed files),
// synced, given the old file's mode, owner (the group alone when the owner
// cannot be kept), extended attributes and ACLs where the system lets the
// writer copy them, and then renamed over the target; a new file is linked
// in under its name directly, so an interrupted first write leaves no file.
// A writable file in a read-only directory cannot be replaced (false). The
// replacement holds the profile writers' lock (platform/profile.h), and a
// temporary name left by a killed writer is removed by the next one (only
// the writer's own file: another user's at that name is passed by, with a
// name of the writer's own). The rules of shared directories and the
// bounded wait of WriteProfileString apply.
// Windows: a temporary file in the same directory, flushed, then
// MoveFileExA with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH.
[[nodiscard]] bool ReplaceFileContents(const char* path, std::string_view bytes);

// How long a writer waits for the lock that another process holds on a
// file it is about to rewrite (Linux: the profile writers' lock, also held
// by copies onto existing files), in milliseconds, before it gives up and
// fails with nothing written; 0 takes the lock only when it is free. The
// limit is the process's: a fixed one (SetLockWaitLimit), or a source that
// a writer asks only when it finds a lock taken (SetLockWaitSource; the
// components read the configuration there, so a write whose lock is free
// reads none). Each setting replaces the other. Windows keeps the value
// and waits as the system does.
constexpr int32_t kDefaultLockWaitMs = 10000;
using LockWaitSource = int32_t (*)();
void SetLockWaitLimit(int32_t milliseconds);
void SetLockWaitSource(LockWaitSource source);
int32_t LockWaitLimit();

// Fault injection for tests, as SQLite's OS layer does it: every system
// call that ReplaceFileContents and the profile writers make goes through
// one table. After FailReplaceSystemCall(n), the n-th call of this thread
// through the table (1 = the next) fails as with an I/O error, without
// being made; n <= 0 makes none fail. Each call resets the count.
void FailReplaceSystemCall(int32_t n);

// The calls this thread made through the table since the last
// FailReplaceSystemCall, and the name of the one made to fail ("" when
// none was).
int32_t ReplaceSystemCallsMade();
const char* FailedReplaceSystemCall();

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_REPLACE_FILE_H_
