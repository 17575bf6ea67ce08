#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/port_access.h"
#include "platform/port_io.h"
#include "sim/bench_config.h"
#include "sim/parallel_boards.h"
#include "sim/signals.h"

namespace sim {

// The simulated bench: a parallel port at config.port with the evaluation board of the selected
// model plugged in (QV7730 and QV7790 gyro boards, QV2410 and QV2450 accelerometer boards, the
// QV7720 multiplexer and ADC board; none for any other model). Each model has its own board, so
// a chip keeps its pipeline while another model is chosen.
//
// The port: writes to the base address go to the board, reads of base + 1 give the status
// register (bit 6 the inverse of the board's data line, every other bit high), reads of the base
// give the last byte written; anything else reads 0xff. With bus timing on, every access takes
// about a microsecond of busy time on the clock.
class Bench {
 public:
  // `clock` (not owned) times the signals and the bus.
  Bench(platform::Clock& clock, const BenchConfig& config);
  ~Bench();
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  platform::PortIo& port();
  uint16_t base() const { return signals_.config().port; }

  // The board to plug in follows a fixed model text, or a source asked at every port access
  // (main.cpp passes one that reads ProgramState.DeviceModel). The source's text must stay valid
  // until the next call.
  void SetModel(std::string model);
  void SetModelSource(std::function<std::string_view()> source);

  // The stimuli and bus settings; a change shows in the next conversion.
  BenchConfig& config() { return signals_.config(); }

  // For tests and the console: the boards as they stand.
  GyroBoard& gyro(std::string_view model);    // "QV7730" or "QV7790"; anything else QV7790
  AccelBoard& accel(std::string_view model);  // "QV2410" or "QV2450"; anything else QV2450
  Qv7720Board& qv7720() { return qv7720_; }
  int64_t accesses() const { return accesses_; }

 private:
  class Port;

  ParallelBoard* Board();
  ParallelBoard* BoardFor(std::string_view model);
  void BusTime();
  void Out(uint16_t address, uint8_t value);
  uint8_t Inp(uint16_t address);

  platform::Clock& clock_;
  Signals signals_;
  GyroBoard qv7730_;
  GyroBoard qv7790_;
  AccelBoard qv2410_;
  AccelBoard qv2450_;
  Qv7720Board qv7720_;
  std::unique_ptr<Port> port_;
  std::string model_;
  std::function<std::string_view()> source_;
  ParallelBoard* board_ = nullptr;
  uint8_t last_data_ = 0;
  int64_t accesses_ = 0;
};

// Port access on the bench: the simulated port is the only one, at the bench's base address.
class SimPortAccess final : public platform::PortAccess {
 public:
  explicit SimPortAccess(Bench& bench) : bench_(bench) {}
  platform::PortIo* Acquire(uint16_t base, platform::PortAccessStatus& status) override;
  void Release() override {}

 private:
  Bench& bench_;
};

}  // namespace sim
