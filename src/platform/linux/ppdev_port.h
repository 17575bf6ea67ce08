#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/port_access.h"
#include "platform/port_io.h"

namespace platform {

// A parallel port the kernel's parport layer knows: its name ("parport0") and the base I/O
// address of its data register.
struct ParallelPortEntry {
  std::string name;
  uint16_t base = 0;
};

// The ports listed under <proc_root>/sys/dev/parport/, ordered by number. The base address is the
// first decimal number of each port's base-addr file; ports above 0xffff are left out.
std::vector<ParallelPortEntry> ListParallelPorts(const std::string& proc_root);

// The registers of one claimed ppdev device: writes to the data register go out as PPWDATA,
// status reads are PPRSTATUS (the raw register byte). No other register is reachable: a write
// to any address but the base is dropped and a read of any address but base + 1 gives 0xff,
// and both are counted. There is no raw I/O (no ioperm, no /dev/port).
class PpdevPort final : public PortIo {
 public:
  // Takes over `fd`, already claimed. `idle`, when given, is written on close; otherwise the
  // lines stay as the last frame left them (every frame ends with its board deselected, and no
  // single byte is idle for all three boards).
  PpdevPort(int fd, uint16_t base, std::optional<uint8_t> idle);
  ~PpdevPort() override;  // writes the idle byte, PPRELEASE, close
  PpdevPort(const PpdevPort&) = delete;
  PpdevPort& operator=(const PpdevPort&) = delete;

  void Out(uint16_t port, uint8_t value) override;
  uint8_t Inp(uint16_t port) override;

  uint16_t base() const { return base_; }
  // errno of the first failed request, 0 while none failed. A failed status read gives 0xff.
  int error() const { return error_; }
  int64_t refused() const { return refused_; }

 private:
  bool Request(unsigned long request, void* arg);

  int fd_;
  uint16_t base_;
  std::optional<uint8_t> idle_;
  int error_ = 0;
  int64_t refused_ = 0;
};

// Opens the parallel port at a base address through ppdev: finds the /dev/parportN whose
// base-addr matches, opens it and claims it (not exclusively: other ppdev users may share the
// port between claims).
class PpdevPortAccess final : public PortAccess {
 public:
  struct Options {
    std::string proc_root = "/proc";
    std::string dev_root = "/dev";
    std::optional<uint8_t> idle_byte;
    // PPCLAIM sleeps while another program holds the port; after this long the claim is given
    // up and reported busy (a helper thread lets it go when it ends). 0 waits without limit.
    int claim_timeout_ms = 2000;
  };

  PpdevPortAccess();
  explicit PpdevPortAccess(Options options);
  ~PpdevPortAccess() override;

  PortIo* Acquire(uint16_t base, PortAccessStatus& status) override;
  void Release() override;
  std::vector<uint16_t> Ports() override;

  PpdevPort* port() const { return port_.get(); }

 private:
  Options options_;
  std::unique_ptr<PpdevPort> port_;
};

}  // namespace platform
