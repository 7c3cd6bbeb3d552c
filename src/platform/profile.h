// Profile (INI) files: GetPrivateProfileStringA / WritePrivateProfileStringA.
//
// Windows passes through to the system functions. Linux has its own
// equivalent with the semantics callers of the Windows functions see:
// lines end at any run of CR and LF; names and values are trimmed of
// white space (space, tab, CR, LF, VT, FF, ^Z); a header is '[' up to the
// last ']'; a line splits at its first '='; ';' lines are comments; lines
// before the first header cannot be reached; section and key match ignores
// ASCII case; the first duplicate section and key win; one pair of outer
// matching quotes is removed from values and from the default; the default
// loses trailing spaces; bytes pass through unchanged.
//
// Where Linux goes beyond Windows: a leading UTF-8 byte order mark is
// skipped when reading and kept when writing (Windows reads it as part of
// the first line); a file starting with a UTF-16 byte order mark reads as
// missing and is never written; case folding is ASCII only, whatever the
// locale; '\' in a file name is a second separator; a name without any
// separator is taken from the current directory (Windows: the Windows
// directory).
//
// Deleting a key has a function of its own (DeleteProfileKey): the read
// and the write refuse the null arguments that select the listing and
// deleting forms of the system functions. Every rewrite of a file goes
// through one edit entry (EditProfileFile: lock, read, change, replace).
//
// Thread safety: every function may be called from any thread.
#ifndef ORVAK_PLATFORM_PROFILE_H_
#define ORVAK_PLATFORM_PROFILE_H_

#include <stdint.h>

#include <functional>
#include <string>

#include "platform/replace_file.h"

namespace orvak::platform {

// Copies the value of key in section of file (or default_value when the
// file, section or key is missing, when the file cannot be read, or when
// the key's line has no '='; null default: "") into out, cut to
// capacity - 1 characters and terminated. Returns the characters copied,
// so a result of capacity - 1 may mean a cut value. A capacity of 0 or less
// (or a null out) writes nothing and returns 0. A null section or key
// copies "" and returns 0. A null or empty file name gives the default.
// Linux: quotes are removed before the cut, so a quoted value of exactly
// capacity - 1 characters arrives whole; a value stops at a NUL byte; a
// file that cannot be read (no permission, no memory for it) gives the
// default.
int32_t ReadProfileString(const char* section, const char* key, const char* default_value,
                          char* out, int32_t capacity, const char* file);

// Writes key=value into section of file, creating the file and the section
// when missing (a new section at the end, a new key after the section's
// last entry, CR LF line ends), replacing the first occurrence otherwise
// (the stored spelling of section and key stays) and keeping every other
// line byte for byte. Leading white space of the value is not stored. The
// directory must exist. False when the file cannot be written (missing
// directory, no permission, a read-only file, a directory in its place;
// Linux: a file without any write permission bit is read-only, also for a
// privileged user, as the attribute is on Windows), and for a null
// section, key or value and a null or empty file name.
//
// Linux: also false, with nothing written, for what would corrupt the
// file's structure: CR or LF anywhere, an empty (after trimming) section or
// key, a section containing ']', a key containing '=' or beginning with '['
// or ';'. The file is replaced atomically (a temporary file in the same
// directory, synced, keeping the old file's mode, owner or group, extended
// attributes and ACL, then renamed; a symbolic link is followed to its
// target; platform/replace_file.h) under an advisory lock held from reading
// to renaming, so concurrent writers in other threads and processes lose
// nothing and readers see the old or the new file, never a mix. So a
// writable file in a read-only directory cannot be written (false), and
// hard links to the file keep the old content. A value equal to the stored
// one writes nothing and returns true. In a shared directory (sticky and
// world-writable) a link that belongs to neither the writer nor the
// directory's owner is not followed, and an existing file of such a user is
// not replaced (false; platform/write_refusal.h says why). A writer waits
// for another process's lock at most SetLockWaitLimit
// (platform/replace_file.h), then fails.
[[nodiscard]] bool WriteProfileString(const char* section, const char* key, const char* value,
                                      const char* file);

// ReadProfileString with the default "", that also tells whether the value
// is there: *found (may be null; set whatever the capacity) is true when
// the first section called section holds the key on a line with '=', and
// false for a missing file, section or key, a line without '=', an
// unreadable file and a null section, key or file. A found empty value
// and a missing one copy the same "", so callers need no sentinel default.
int32_t ReadProfileValue(const char* section, const char* key, char* out, int32_t capacity,
                         const char* file, bool* found);

// Removes the first entry of key (with or without '=') from the first
// section called section, with its whole line; a later duplicate then
// becomes the one reads see. True when the entry is gone, also when it was
// never there (nothing is then written, and a missing file is not
// created). False for null arguments, an empty file name and a file that
// cannot be written (as WriteProfileString).
[[nodiscard]] bool DeleteProfileKey(const char* section, const char* key, const char* file);

// The one entry for rewriting a profile file. Reads the file's bytes ("" for
// a missing file) and calls edit with them; when edit returns true and has
// changed them, the file is replaced with the new bytes
// (platform/replace_file.h), creating it when missing. Linux: the writers'
// advisory lock is held from the read to the replacement, so the edit sees
// every earlier writer's change and loses none; Windows: edits in one
// process are serialised (the system profile functions lock nothing
// between processes). edit must not write the same file itself.
//
// True when the edited bytes are on disk, or edit left them unchanged
// (nothing written; a missing file stays missing). False, with nothing
// written, when edit returns false or throws, for a null or empty file
// name, and when the file cannot be read or written: a read-only file (no
// write permission bit on Linux, also for a privileged user), a directory
// in its place, a missing directory.
[[nodiscard]] bool EditProfileFile(const char* file,
                                   const std::function<bool(std::string& content)>& edit);

// EditProfileFile for a writer that produces the whole new content without
// needing the bytes the file holds (it reads the file itself when it must,
// through other means, while the lock is held): produce hands the new bytes
// to its argument in order, in pieces of any size, so a large file never
// has to be whole in memory, and the file is replaced with them (also when
// they are unchanged), creating it when missing. The same lock as
// EditProfileFile is held from before produce runs until the replacement,
// so what produce reads of the file stays as it read it. True when the new
// bytes are on disk; false, nothing written, when produce returns false or
// throws, for a null or empty file name, and when the file cannot be
// written.
[[nodiscard]] bool RewriteProfileFile(const char* file,
                                      const std::function<bool(const ByteSink& write)>& produce);

// Frees the parsed copies that reads keep (Linux; nothing on Windows). A
// module calls it at detach, so that unloading it leaves no memory behind;
// reads afterwards work and keep copies again.
void DropProfileCache();

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_PROFILE_H_
