#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/ezusb_driver.h"
#include "platform/tracing_port_io.h"

// Writes every EZ-USB driver call to a text file as it happens, one line each:
//   open Ezusb-0 3
//   ioctl Ezusb-0 00222051 in 00000000 out 0d0105831087108b108f108310 ok 13
//   close Ezusb-0 3
// (the handle after open, 0 when it failed; the request code and the bytes in lower-case hex:
// "in" the request's input, "out" what the driver returned, or for a bulk write the bytes sent;
// then "ok" or "fail" and the count of bytes returned, in decimal). The file is opened for
// appending and each line is one write(2), like the port trace, so both traces can share one file
// and keep their order.
class TracingEzUsb final : public platform::EzUsbDriver {
 public:
  // Appends to `path`, creating it if needed. `inner` (not owned) may be null: nothing attached.
  TracingEzUsb(const std::string& path, platform::EzUsbDriver* inner);
  TracingEzUsb(const TracingEzUsb&) = delete;
  TracingEzUsb& operator=(const TracingEzUsb&) = delete;

  bool is_open() const { return file_.is_open(); }
  // As TracingPortIo::SetTimes: each line starts with the microseconds since `start`.
  void SetTimes(platform::Clock* clock, double start) {
    clock_ = clock;
    start_ = start;
  }
  // Why the file could not be opened, as a sentence; empty when open.
  const std::string& open_failure() const { return file_.open_failure(); }

  int32_t Open(const std::string& device_name) override;
  bool IoControl(int32_t handle, uint32_t code, const uint8_t* in, size_t in_len, uint8_t* out,
                 size_t out_len, uint32_t& returned) override;
  void Close(int32_t handle) override;
  platform::EzUsbOpenError LastOpenError() const override;

 private:
  void Write(const std::string& line);
  void AppendName(std::string& s, int32_t handle) const;
  std::vector<std::pair<int32_t, std::string>>::const_iterator FindName(int32_t handle) const;

  platform::TraceFile file_;
  platform::EzUsbDriver* inner_;
  std::vector<std::pair<int32_t, std::string>> names_;  // the device name of each open handle
  std::string line_;     // the line being written, its room kept from line to line
  std::string stamped_;  // the same with its time stamp (--trace-times)
  platform::Clock* clock_ = nullptr;
  double start_ = 0;
};
