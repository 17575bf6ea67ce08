/*
 * Emulates a parallel port by routing byte accesses to one of five simulated evaluation boards.
 * The port object forwards each access to the bench, which counts it, spends the bus time and then
 * finds the current board. Written bytes go into that board, and status reads are built from its
 * data line. The boards share one signal source, while the model text and board pointer remember
 * what is plugged in between accesses.
 */
#include "sim/bench.h"

namespace sim {

namespace {

// Codes per unit of each chip's main output.
constexpr double kQv7730CodesPerDps = 10.2375;
constexpr double kQv7790CodesPerDps = 4.095;
constexpr double kQv2410CodesPerG = 820.0;
constexpr double kQv2450CodesPerG = 256.0;

constexpr double kBusAccessS = 1e-6;
// Bounds the busy loop when the clock does not move (a test clock): never a hang.
constexpr int kBusMaxReads = 100000;

}  // namespace

class Bench::Port final : public platform::PortIo {
 public:
  explicit Port(Bench& bench) : bench_(bench) {}
  void Out(uint16_t port, uint8_t value) override { bench_.Out(port, value); }
  uint8_t Inp(uint16_t port) override { return bench_.Inp(port); }

 private:
  Bench& bench_;
};

Bench::Bench(platform::Clock& clock, const BenchConfig& config)
    : clock_(clock),
      signals_(clock, config),
      qv7730_(signals_, kQv7730CodesPerDps),
      qv7790_(signals_, kQv7790CodesPerDps),
      qv2410_(signals_, kQv2410CodesPerG),
      qv2450_(signals_, kQv2450CodesPerG),
      qv7720_(signals_),
      port_(std::make_unique<Port>(*this)) {}

// Defined here because unique_ptr needs the complete Port type to delete it.
Bench::~Bench() = default;

platform::PortIo& Bench::port() { return *port_; }

void Bench::SetModel(std::string model) {
  source_ = nullptr;
  // The lookup must come before the move, which may empty the text.
  ParallelBoard* board = BoardFor(model);
  model_ = std::move(model);
  // Choosing the plugged-in board again skips Attach, so a frame in progress survives.
  if (board != board_ && board != nullptr) board->Attach();
  board_ = board;
}

void Bench::SetModelSource(std::function<std::string_view()> source) {
  source_ = std::move(source);
  Board();
}

GyroBoard& Bench::gyro(std::string_view model) { return model == "QV7730" ? qv7730_ : qv7790_; }

AccelBoard& Bench::accel(std::string_view model) { return model == "QV2410" ? qv2410_ : qv2450_; }

ParallelBoard* Bench::BoardFor(std::string_view model) {
  if (model == "QV7730") return &qv7730_;
  if (model == "QV7790") return &qv7790_;
  if (model == "QV2410") return &qv2410_;
  if (model == "QV2450") return &qv2450_;
  if (model == "QV7720") return &qv7720_;
  return nullptr;
}

ParallelBoard* Bench::Board() {
  if (!signals_.config().board) return nullptr;  // the status input then idles high
  if (source_) {
    const std::string_view model = source_();
    if (model != model_) {
      ParallelBoard* board = BoardFor(model);
      // Keeps a copy, since the source's text need not outlive its next call.
      model_.assign(model.data(), model.size());
      if (board != board_ && board != nullptr) board->Attach();
      board_ = board;
    }
  }
  return board_;
}

void Bench::BusTime() {
  if (!signals_.config().bus_timing) return;
  const double t0 = clock_.MonotonicSeconds();
  for (int i = 0; i < kBusMaxReads && clock_.MonotonicSeconds() - t0 < kBusAccessS; ++i) {
  }
}

void Bench::Out(uint16_t address, uint8_t value) {
  ++accesses_;
  BusTime();
  // Writes elsewhere still count and take time, but change neither the board nor the byte read
  // back.
  if (address != base()) return;
  last_data_ = value;
  if (ParallelBoard* board = Board()) board->Write(value);
}

uint8_t Bench::Inp(uint16_t address) {
  ++accesses_;
  BusTime();
  if (address == base()) return last_data_;
  // The cast wraps the sum to 16 bits: base 0x378 gives 0x379, and 0xFFFF gives 0.
  if (address != static_cast<uint16_t>(base() + 1)) return 0xFF;
  ParallelBoard* board = Board();
  // Pin 10 shows the board's data line inverted; the other inputs idle high.
  return board != nullptr && board->DataOut() ? 0xBF : 0xFF;
}

platform::PortIo* SimPortAccess::Acquire(uint16_t base, platform::PortAccessStatus& status) {
  // Resets the status first, so a failure from an earlier call cannot linger.
  status = platform::PortAccessStatus{};
  status.ports = {bench_.base()};
  if (base != bench_.base()) {
    status.failure = platform::PortAccessFailure::kNoPort;
    return nullptr;
  }
  status.device = "simulated parallel port";
  return &bench_.port();
}

}  // namespace sim
