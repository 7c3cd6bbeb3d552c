/*
 * Starts a program with fork and execve and reports how it ended. RunProcess builds the argument
 * and environment arrays before the fork, and BecomeOrvak then ties the prepared files to the
 * child's descriptors 0 to 2 and replaces the child with the program. When standard error is to be
 * a terminal, the parent first copies what was drawn into the error file, and only then waits for
 * the exit status.
 */
#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/module_paths.h"
#include "tools/orvak_runner.h"

extern char** environ;

namespace orvak::testing {

std::string OrvakPath() { return BinFile("orvak"); }

namespace {

// In the child: the streams, the directory and the program; exit 127 when
// any of them fails.
[[noreturn]] void BecomeOrvak(const std::string& executable, std::vector<char*>& argv,
                              std::vector<char*>& envp, const RunOptions& options,
                              const std::string& input_file, const std::string& output_file,
                              const std::string& error_file, const char* terminal) {
  // The files are opened before the directory and user change, so relative names still mean the
  // parent's directory and the parent's rights apply.
  const int in = open(input_file.c_str(), O_RDONLY);
  const int out = open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = terminal != nullptr
                      ? open(terminal, O_RDWR | O_NOCTTY)
                      : open(error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
    _exit(127);
  // A relative executable name is looked up from this new directory, because execve comes later.
  if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(127);
  // The order matters: once setuid has given up root, the process may no longer change its groups.
  if (options.user >= 0 &&
      (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(options.user)) != 0 ||
       setuid(static_cast<uid_t>(options.user)) != 0)) {
    _exit(127);
  }
  execve(executable.c_str(), argv.data(), envp.data());
  // _exit skips the exit handlers and the stdio buffers copied from the parent, which exit would
  // run and flush a second time.
  _exit(127);
}

}  // namespace

int RunProcess(const std::string& executable, const std::vector<std::string>& arguments,
               const RunOptions& options, const std::string& input_file,
               const std::string& output_file, const std::string& error_file) {
  std::vector<std::string> argument_texts{executable};
  argument_texts.insert(argument_texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // Pointers are taken only once argument_texts is complete, since a growing vector may move its
  // strings. The null pointer ends the array for execve.
  for (std::string& text : argument_texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment_texts;
  for (char** entry = environ; *entry != nullptr; ++entry) environment_texts.emplace_back(*entry);
  environment_texts.insert(environment_texts.end(), options.environment.begin(),
                           options.environment.end());
  std::vector<char*> envp;
  for (std::string& text : environment_texts) envp.push_back(text.data());
  envp.push_back(nullptr);

  // A pseudo-terminal for standard error: what orvak draws there is read
  // back from its master side into error_file.
  int master = -1;
  const char* terminal = nullptr;
  if (options.error_on_terminal) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
    terminal = ptsname(master);
  }
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0)
    BecomeOrvak(executable, argv, envp, options, input_file, output_file, error_file, terminal);
  // Reading comes before waitpid: a child that fills the terminal's buffer would block, and the
  // parent would wait for it forever.
  std::string drawn;
  if (master >= 0) {
    char buffer[4096];
    ssize_t count = 0;
    // Ends with EIO once the child, the last holder of the terminal, is gone.
    while ((count = read(master, buffer, sizeof(buffer))) > 0)
      drawn.append(buffer, static_cast<size_t>(count));
    close(master);
    const int err = open(error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err >= 0) {
      if (write(err, drawn.data(), drawn.size()) < 0) drawn.clear();
      close(err);
    }
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  // A child ended by a signal reports 128 plus its number, as shells do: SIGKILL, 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace orvak::testing
