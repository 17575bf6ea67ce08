#pragma once

#include <string>

#include "platform/processes.h"

namespace platform {

// Child processes through posix_spawn: the command line goes to the shell ("sh -c"), which
// splits it as a command interpreter does, with the parent's environment and folder.
class PosixProcesses final : public Processes {
 public:
  explicit PosixProcesses(std::string shell = "/bin/sh") : shell_(std::move(shell)) {}
  // The child's exit status; 128 + the signal number when a signal ended it; -1 when it could
  // not be started.
  int32_t RunAndWait(const std::string& command_line) override;

 private:
  std::string shell_;
};

}  // namespace platform
