/*
 * Fills the constant table that pairs each system call with the name under which a test can make
 * it fail. Callers fetch the table with Calls() and pass an entry to the header's Call, which asks
 * for a fault before making the call. Close is the exception and asks afterwards.
 */
#include "os/posix/system_calls_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace orvak::platform::sys {
namespace {

// Calls with variable arguments, or more than one form, get a fixed
// signature here.
int OpenFile(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int OpenAt(int dir, const char* path, int flags, mode_t mode) {
  return ::openat(dir, path, flags, mode);
}
int Control(int fd, int command, int argument) { return ::fcntl(fd, command, argument); }
ssize_t ListDirectory(int fd, void* buffer, size_t size) { return ::getdents64(fd, buffer, size); }

// Entries are matched to SystemCallTable's members by position, so both orders must change
// together. Swapping two of the same signature, such as stat and lstat, would still compile.
constexpr SystemCallTable kCalls = {
    {"open", &OpenFile},
    {"openat", &OpenAt},
    {"open_unnamed", &OpenAt},
    {"close", &::close},
    {"read", &::read},
    {"write", &::write},
    {"lseek", &::lseek},
    {"fcntl", &Control},
    {"flock", &::flock},
    {"fstat", &::fstat},
    {"fstatat", &::fstatat},
    {"stat", &::stat},
    {"lstat", &::lstat},
    {"ftruncate", &::ftruncate},
    {"fsync", &::fsync},
    {"fchown", &::fchown},
    {"fchmod", &::fchmod},
    {"futimens", &::futimens},
    {"flistxattr", &::flistxattr},
    {"fgetxattr", &::fgetxattr},
    {"fsetxattr", &::fsetxattr},
    {"copy_file_range", &::copy_file_range},
    {"getdents64", &ListDirectory},
    {"mkdir", &::mkdir},
    {"mkdirat", &::mkdirat},
    {"unlinkat", &::unlinkat},
    {"renameat2", &::renameat2},
    {"linkat", &::linkat},
    {"symlinkat", &::symlinkat},
    {"readlinkat", &::readlinkat},
    {"faccessat", &::faccessat},
    {"realpath", &::realpath},
    {"getcwd", &::getcwd},
};

}  // namespace

const SystemCallTable& Calls() { return kCalls; }

int Close(int fd) {
  // The descriptor is released before any fault is looked up; going through Call would leave it
  // open when a fault is set.
  const int result = kCalls.close.call(fd);
  int error = RefusalOf(kCalls.close.name);
  // Skipped for a refused call, which therefore is not counted.
  if (error == 0 && FailThisCall(kCalls.close.name)) error = FailedCallError();
  if (error == 0) return result;
  errno = error;
  return -1;
}

}  // namespace orvak::platform::sys
