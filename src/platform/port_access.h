#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/port_io.h"

namespace platform {

// Why a parallel port could not be opened for this process.
enum class PortAccessFailure {
  kNone,
  kNoPort,      // no port at that base address (or its device node is missing)
  kPermission,  // the device exists but this user may not open it
  kBusy,        // another program holds the port
  kOther,       // any other system error (see `error`)
};

struct PortAccessStatus {
  PortAccessFailure failure = PortAccessFailure::kNone;
  std::string device;           // the device tried, e.g. "/dev/parport0"; empty when none matched
  std::vector<uint16_t> ports;  // base addresses of the parallel ports that exist
  int error = 0;                // errno of the failing call, 0 when none
  bool simulated = false;       // the ports are the simulated bench's: no driver to load
};

// Gains access to the parallel port at a base address for this process: on Linux by opening and
// claiming its ppdev device, on the bench by plugging into the simulated port.
class PortAccess {
 public:
  virtual ~PortAccess() = default;
  // The registers of the port at `base` (data at base, status at base + 1), or null with `status`
  // saying why. Asking again for the port already held returns it again; asking for another
  // releases the one held first. The PortIo stays owned by this object and valid until the next
  // Acquire or Release.
  virtual PortIo* Acquire(uint16_t base, PortAccessStatus& status) = 0;
  // Gives the port held back, leaving its lines as the last frame left them.
  virtual void Release() = 0;
  // The NT-family driver open that follows the driver preparation. Nothing to do elsewhere.
  virtual void GiveIo() {}
  // Base addresses of the parallel ports that exist, for the port dialog to propose; empty when
  // they cannot be listed.
  virtual std::vector<uint16_t> Ports() { return {}; }
};

}  // namespace platform
