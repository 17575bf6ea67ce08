#pragma once

#include <cstdint>

namespace platform {

// One immediate write or read of a parallel port register, in call order, unbuffered.
// `port` is an I/O address: the data register is the base, the status register base + 1.
class PortIo {
 public:
  virtual ~PortIo() = default;
  virtual void Out(uint16_t port, uint8_t value) = 0;
  virtual uint8_t Inp(uint16_t port) = 0;
};

}  // namespace platform
