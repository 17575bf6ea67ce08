#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/port_access.h"
#include "platform/port_io.h"

namespace platform {

// The file a trace writes to: opened for appending, created if needed, and only a plain file (a
// link is not followed, a FIFO does not block the start). Each line is one write(2), retried
// only when a signal interrupts it (a short line is not worth a retry loop for a trace), so a
// crash loses nothing already done and two traces can share one file and keep their order.
class TraceFile {
 public:
  explicit TraceFile(const std::string& path);
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // False when the file could not be opened; writes then go nowhere.
  bool is_open() const { return fd_ >= 0; }
  // Why the file could not be opened, as a sentence; empty when open.
  const std::string& open_failure() const { return open_failure_; }
  void WriteLine(const char* data, size_t len) const;

 private:
  int fd_ = -1;
  std::string open_failure_;
};

// The lower-case hex digits both traces write.
inline constexpr char kTraceHexDigits[] = "0123456789abcdef";

// Writes every port access to a text file as it happens, one line each: "out 0378 3c",
// "in 0379 7f" (address 4 hex digits, byte 2, lower case). Each line is one write(2) on a file
// opened for appending, so a crash loses nothing that was already done on the port.
class TracingPortIo final : public PortIo {
 public:
  // Appends to `path`, creating it if needed. `inner` (not owned) may be null: nothing
  // attached, writes go nowhere and status reads 0xff.
  TracingPortIo(const std::string& path, PortIo* inner);
  TracingPortIo(const TracingPortIo&) = delete;
  TracingPortIo& operator=(const TracingPortIo&) = delete;

  // False when the file could not be opened; the port still works, untraced.
  bool is_open() const { return file_.is_open(); }
  // Why the file could not be opened, as a sentence; empty when open.
  const std::string& open_failure() const { return file_.open_failure(); }
  void set_inner(PortIo* inner) { inner_ = inner; }
  // Starts every line with the whole microseconds since `start` on `clock` (not owned) and a
  // space; null: no times.
  void SetTimes(Clock* clock, double start) {
    clock_ = clock;
    start_ = start;
  }
  PortIo* inner() const { return inner_; }

  void Out(uint16_t port, uint8_t value) override;
  uint8_t Inp(uint16_t port) override;

 private:
  void Line(const char* verb, size_t verb_len, uint16_t port, uint8_t value);

  TraceFile file_;
  PortIo* inner_;
  Clock* clock_ = nullptr;
  double start_ = 0;
};

// Writes `seconds` as whole microseconds (rounded down, none below 0) and a space at `at`;
// returns the end. At most 20 characters. Both traces stamp their lines with it.
char* PutMicroseconds(char* at, double seconds);

// Hands out the traced form of whatever port another PortAccess opens, so the trace follows the
// program through every claim and release. Does not own `inner` or `trace`.
class TracingPortAccess final : public PortAccess {
 public:
  TracingPortAccess(PortAccess& inner, TracingPortIo& trace) : inner_(inner), trace_(trace) {}

  PortIo* Acquire(uint16_t base, PortAccessStatus& status) override;
  void Release() override;
  void GiveIo() override { inner_.GiveIo(); }

 private:
  PortAccess& inner_;
  TracingPortIo& trace_;
};

}  // namespace platform
