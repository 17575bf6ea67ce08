#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/port_access.h"
#include "platform/port_io.h"
#include "sim/bench_config.h"
#include "sim/board_table.h"
#include "sim/parallel_boards.h"
#include "sim/signals.h"

namespace sim {

// The simulated bench: a parallel port at config.port with the evaluation board of the selected
// model plugged in: one board per row of the board table (board_table.h) and per AddBoard, none
// for any other model. Each model has its own board, so a chip keeps its pipeline while another
// model is chosen.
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

  // One more board, for a model the board table has no row for (a test's own model). False,
  // adding nothing, when a board answers to that text already.
  bool AddBoard(const BoardRow& row);

  // The stimuli and bus settings; a change shows in the next conversion.
  BenchConfig& config() { return signals_.config(); }

  // The board of `model` when it is of that kind; nullptr otherwise.
  GyroBoard* FindGyro(std::string_view model);
  AccelBoard* FindAccel(std::string_view model);
  Qv7720Board* FindQv7720(std::string_view model);
  // For tests and the console: the boards as they stand. A text with no board of that kind
  // gives the last such board of the table.
  GyroBoard& gyro(std::string_view model);
  AccelBoard& accel(std::string_view model);
  Qv7720Board& qv7720();  // the multiplexer board (the first of its kind)
  int64_t accesses() const { return accesses_; }

 private:
  class Port;
  struct Slot {
    std::string model;
    BoardKind kind;
    std::unique_ptr<ParallelBoard> board;
  };

  ParallelBoard* Board();
  // Plugs in the board of `model` (none for a text with no board); a board plugged in anew
  // starts deselected.
  // Out of line: Board() runs on every port access, and its common path (the same model) must
  // not pay for this one's registers.
  [[gnu::noinline]] void Plug(std::string_view model);
  const Slot* SlotFor(std::string_view model) const;
  ParallelBoard* BoardFor(std::string_view model) const;
  ParallelBoard* Find(std::string_view model, BoardKind kind) const;
  ParallelBoard& LastOfKind(BoardKind kind) const;
  void BusTime();
  void Out(uint16_t address, uint8_t value);
  uint8_t Inp(uint16_t address);

  platform::Clock& clock_;
  Signals signals_;
  std::vector<Slot> boards_;  // in table order, then those added
  size_t table_boards_ = 0;
  std::unique_ptr<Port> port_;
  std::string model_;
  std::function<std::string_view()> source_;
  ParallelBoard* board_ = nullptr;
  bool replug_ = false;  // a board was added since the source's text was last looked up
  uint8_t last_data_ = 0;
  int64_t accesses_ = 0;
};

// Port access on the bench: the simulated port is the only one, at the bench's base address.
class SimPortAccess final : public platform::PortAccess {
 public:
  explicit SimPortAccess(Bench& bench) : bench_(bench) {}
  platform::PortIo* Acquire(uint16_t base, platform::PortAccessStatus& status) override;
  void Release() override {}
  std::vector<uint16_t> Ports() override { return {bench_.base()}; }

 private:
  Bench& bench_;
};

}  // namespace sim
