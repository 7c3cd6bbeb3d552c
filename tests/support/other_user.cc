/*
 * Runs file operations under another user ID by forking a child that gives up its privileges.
 * PlantLink and PlantFile pass their work to RunAsNobody as a callable and learn from its exit
 * status whether it succeeded.
 */
#include "support/other_user.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvak::testing {

std::string WhyNoOtherUser() {
  return geteuid() == 0 ? std::string()
                        : "acting as another user (setuid to 65534) needs a privileged test";
}

int RunAsNobody(const std::function<bool()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    const gid_t group = kNobody;
    // The user ID goes last, because changing groups needs the privileges it gives up.
    if (setgroups(1, &group) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
        setresuid(kNobody, kNobody, kNobody) != 0) {
      _exit(98);
    }
    // _exit ends the child without running the test program's exit handlers or flushing its copied
    // stdio buffers.
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string MakeSharedDirectory(const TempDir& dir, const std::string& name) {
  chmod(dir.path().c_str(), 0755);
  const std::string path = dir.File(name);
  mkdir(path.c_str(), 0700);
  // mkdir's mode is filtered by the umask; chmod's is not.
  chmod(path.c_str(), 01777);
  return path;
}

bool PlantLink(const std::string& target, const std::string& link) {
  return RunAsNobody([&] { return symlink(target.c_str(), link.c_str()) == 0; }) == 0;
}

bool PlantFile(const std::string& path, const std::string& content) {
  return RunAsNobody([&] {
           // O_EXCL makes this fail when the name already exists, even as a symbolic link.
           const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
           if (fd < 0) return false;
           const bool written =
               write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
           return close(fd) == 0 && written;
         }) == 0;
}

}  // namespace orvak::testing
