/*
 * Fills the constant table through which Call reaches the system, pairing each function with the
 * name that test refusals and failures go by.
 */
#include "platform/posix/system_calls_posix.h"

#include "platform/posix/descriptor_posix.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace orvak::platform::sys {
namespace {

// open is variadic; the table holds a fixed signature.
int OpenFile(const char* path, int flags, mode_t mode) { return open(path, flags, mode); }

// Entries fill SystemCallTable's fields by position, so keep its order: open and open_unnamed have
// the same type, and swapping them would still compile.
constexpr SystemCallTable kCalls = {
    {"open", &OpenFile},         {"open_unnamed", &OpenFile},   {"flock", &::flock},
    {"fstat", &::fstat},
    {"read", &ReadToEnd},        {"write", &WriteAll},          {"fchown", &::fchown},
    {"fchmod", &::fchmod},       {"flistxattr", &::flistxattr}, {"fgetxattr", &::fgetxattr},
    {"fsetxattr", &::fsetxattr}, {"fsync", &::fsync},           {"linkat", &::linkat},
    {"rename", &::rename},       {"unlink", &::unlink},
};

}  // namespace

const SystemCallTable& Calls() { return kCalls; }

}  // namespace orvak::platform::sys
