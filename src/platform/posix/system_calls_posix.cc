#include "platform/posix/system_calls_posix.h"

#include "platform/posix/descriptor_posix.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace orvak::platform::sys {
namespace {

// open is variadic; the table holds a fixed signature.
int OpenFile(const char* path, int flags, mode_t mode) { return open(path, flags, mode); }

constexpr SystemCallTable kCalls = {
    {"open", &OpenFile},         {"open_unnamed", &OpenFile},   {"flock", &::flock},
    {"fstat", &::fstat},
    {"read", &ReadToEnd},        {"write", &WriteAll},          {"fchown", &::fchown},
    {"fchmod", &::fchmod},       {"flistxattr", &::flistxattr}, {"fgetxattr", &::fgetxattr},
    {"fsetxattr", &::fsetxattr}, {"fsync", &::fsync},           {"linkat", &::linkat},
    {"rename", &::rename},       {"unlink", &::unlink},
};

struct Refusal {
  const char* name = nullptr;
  int error = 0;
};

thread_local Refusal t_refusal;

}  // namespace

const SystemCallTable& Calls() { return kCalls; }

void RefuseCalls(const char* name, int error) { t_refusal = Refusal{name, error}; }

int RefusalOf(const char* name) {
  const Refusal& refusal = t_refusal;
  return refusal.name != nullptr && strcmp(refusal.name, name) == 0 ? refusal.error : 0;
}

}  // namespace orvak::platform::sys
