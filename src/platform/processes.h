#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Child processes.
class Processes {
 public:
  virtual ~Processes() = default;
  // Starts the command line and waits for it without a time limit; the child's exit code, or
  // a negative value when it could not be started.
  virtual int32_t RunAndWait(const std::string& command_line) = 0;
};

}  // namespace platform
