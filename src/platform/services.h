#pragma once

#include <string>

#include "platform/clock.h"
#include "platform/ezusb_driver.h"
#include "platform/port_access.h"
#include "platform/port_io.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/sysinfo.h"

namespace platform {

// The operating-system services one program uses. Does not own them: main.cpp or a test
// creates the implementations and keeps them alive for the program's life.
struct Services {
  Clock* clock = nullptr;
  SysInfo* sysinfo = nullptr;
  PortIo* port = nullptr;             // parallel port registers; null until a port is prepared
  PortAccess* port_access = nullptr;  // opens the parallel port (sets `port`)
  EzUsbDriver* ezusb = nullptr;       // adapter cards
  Registry* registry = nullptr;
  Processes* processes = nullptr;
  std::string program_folder;  // folder of the running program, no trailing separator
};

}  // namespace platform
