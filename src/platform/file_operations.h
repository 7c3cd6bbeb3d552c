// Creating directories, moving and copying files: CreateDirectoryA,
// MoveFileA, CopyFileA.
//
// Paths go to the system as given (Linux: '\' is accepted as a separator).
// Results are true on success. Neither operation acts when both names are
// the same file (the same name, another hard link, or a link to it): that
// fails and leaves the file as it was. Windows allows one exception, a
// rename that changes only the case of the name.
//
// Thread safety: re-entrant.
#ifndef ORVAK_PLATFORM_FILE_OPERATIONS_H_
#define ORVAK_PLATFORM_FILE_OPERATIONS_H_

namespace orvak::platform {

// CreateDirectoryA without security attributes: one level; fails when the
// path exists or its parent does not.
bool MakeDirectory(const char* path);

// MoveFileA: renames a file or a directory; never replaces an existing
// target. A file moves to another file system by copy and delete (kept
// when the source cannot be deleted); a directory does not. Linux: a name
// whose last part is "." or ".." is refused.
bool MovePath(const char* existing, const char* target);

// CopyFileA(source, target, FALSE): copies a file's data over target,
// creating or replacing it, keeping the source's last-write time and its
// read-only attribute. Fails for a directory on either side, a missing
// source, a missing target directory or a read-only target. Linux: the data
// goes by copy_file_range where the kernel can, else by read and write,
// into a new file that takes the target's name only when whole (a failed or
// killed copy leaves the old target); a replaced file keeps its owner where
// the writer may keep it; a symbolic link at the target is replaced, never
// written through; a source that is no regular file is refused unopened.
bool CopyFileOver(const char* source, const char* target);

}  // namespace orvak::platform

#endif  // ORVAK_PLATFORM_FILE_OPERATIONS_H_
