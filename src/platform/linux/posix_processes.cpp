/*
 * Runs one command line through the configured shell, blocks until it ends and folds the outcome
 * into a single integer.
 */
#include "platform/linux/posix_processes.h"

#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace platform {

int32_t PosixProcesses::RunAndWait(const std::string& command_line) {
  std::string arg0 = "sh";
  std::string flag = "-c";
  std::string command = command_line;
  char* argv[] = {arg0.data(), flag.data(), command.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, shell_.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  pid_t r;
  // A signal handled by the parent can interrupt waitpid; without the retry the child's status
  // would be lost.
  do {
    r = waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace platform
