/*
 * Carries port traffic from the program to whichever simulated board is plugged in. Every access
 * enters through Port, which forwards to Out or Inp; these count it, spend the bus time and, at
 * the board's own addresses, ask Board for the current board to pass it the byte or read its data
 * line. Board calls Plug only when the source's text changed or a board was added. Boards stay in
 * boards_ once built, so a change of model moves only the board_ pointer and resets the newcomer's
 * lines.
 */
#include "sim/bench.h"

#include <cstdlib>

namespace sim {

namespace {

// An unknown kind yields nullptr, which AddBoard turns into false. The class made for each kind
// must match the static_casts in FindGyro, FindAccel and FindQv7720.
std::unique_ptr<ParallelBoard> MakeBoard(Signals& signals, const BoardRow& row) {
  switch (row.kind) {
    case BoardKind::kAccelerometer:
      return std::make_unique<AccelBoard>(signals, row.codes_per_unit);
    case BoardKind::kGyro:
      return std::make_unique<GyroBoard>(signals, row.codes_per_unit);
    case BoardKind::kQv7720:
      return std::make_unique<Qv7720Board>(signals, row.codes_per_unit);
  }
  return nullptr;
}

constexpr double kBusAccessS = 1e-6;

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
    : clock_(clock), signals_(clock, config), port_(std::make_unique<Port>(*this)) {
  for (const BoardRow& row : BoardRows()) AddBoard(row);
  // Marks where the table's rows end; LastOfKind searches only below it, so a board added later is
  // no fallback.
  table_boards_ = boards_.size();
}

Bench::~Bench() = default;

platform::PortIo& Bench::port() { return *port_; }

void Bench::SetModel(std::string model) {
  // Dropped first, or the next port access would ask the old source and replace this model.
  source_ = nullptr;
  Plug(model);
}

void Bench::SetModelSource(std::function<std::string_view()> source) {
  source_ = std::move(source);
  Board();
}

void Bench::Plug(std::string_view model) {
  ParallelBoard* board = BoardFor(model);
  model_.assign(model.data(), model.size());
  // Attach runs only for a different board: naming the same one again must not reset a frame in
  // progress.
  if (board != board_ && board != nullptr) board->Attach();
  board_ = board;
}

bool Bench::AddBoard(const BoardRow& row) {
  if (SlotFor(row.model) != nullptr) return false;
  std::unique_ptr<ParallelBoard> board = MakeBoard(signals_, row);
  if (board == nullptr) return false;
  // The slot holds the board by pointer, so board_ stays valid when the vector grows and moves its
  // slots.
  boards_.push_back(Slot{std::string(row.model), row.kind, std::move(board)});
  // The selected model may be the one that had no board until now.
  if (source_) {
    replug_ = true;
  } else if (model_ == row.model) {
    Plug(std::string(row.model));
  }
  return true;
}

const Bench::Slot* Bench::SlotFor(std::string_view model) const {
  for (const Slot& slot : boards_) {
    if (slot.model == model) return &slot;
  }
  return nullptr;
}

ParallelBoard* Bench::BoardFor(std::string_view model) const {
  const Slot* slot = SlotFor(model);
  return slot != nullptr ? slot->board.get() : nullptr;
}

ParallelBoard* Bench::Find(std::string_view model, BoardKind kind) const {
  const Slot* slot = SlotFor(model);
  return slot != nullptr && slot->kind == kind ? slot->board.get() : nullptr;
}

ParallelBoard& Bench::LastOfKind(BoardKind kind) const {
  // Counts down with an unsigned index, tested before it is lowered, so it cannot wrap. For kGyro
  // the first hit is QV7790.
  for (size_t i = table_boards_; i-- > 0;) {
    if (boards_[i].kind == kind) return *boards_[i].board;
  }
  std::abort();  // the board table has a row of every kind
}

GyroBoard* Bench::FindGyro(std::string_view model) {
  return static_cast<GyroBoard*>(Find(model, BoardKind::kGyro));
}

AccelBoard* Bench::FindAccel(std::string_view model) {
  return static_cast<AccelBoard*>(Find(model, BoardKind::kAccelerometer));
}

Qv7720Board* Bench::FindQv7720(std::string_view model) {
  return static_cast<Qv7720Board*>(Find(model, BoardKind::kQv7720));
}

GyroBoard& Bench::gyro(std::string_view model) {
  GyroBoard* board = FindGyro(model);
  return board != nullptr ? *board : static_cast<GyroBoard&>(LastOfKind(BoardKind::kGyro));
}

AccelBoard& Bench::accel(std::string_view model) {
  AccelBoard* board = FindAccel(model);
  return board != nullptr ? *board
                          : static_cast<AccelBoard&>(LastOfKind(BoardKind::kAccelerometer));
}

Qv7720Board& Bench::qv7720() {
  for (const Slot& slot : boards_) {
    if (slot.kind == BoardKind::kQv7720) return static_cast<Qv7720Board&>(*slot.board);
  }
  std::abort();  // the board table has a row of every kind
}

ParallelBoard* Bench::Board() {
  if (!signals_.config().board) return nullptr;  // the status input then idles high
  if (source_) {
    const std::string_view model = source_();
    // replug_ forces a lookup though the text is the same, since that text may have had no board
    // last time.
    if (model != model_ || replug_) {
      replug_ = false;
      Plug(model);
    }
  }
  return board_;
}

// A wait on the clock, not a loop reading it: the real clock spins through the microsecond, a
// virtual one moves by it.
void Bench::BusTime() {
  if (!signals_.config().bus_timing) return;
  clock_.WaitUntil(clock_.MonotonicSeconds() + kBusAccessS);
}

void Bench::Out(uint16_t address, uint8_t value) {
  ++accesses_;
  BusTime();
  if (address != base()) return;
  // Kept even with no board plugged in, as Inp echoes it from the base address.
  last_data_ = value;
  if (ParallelBoard* board = Board()) board->Write(value);
}

uint8_t Bench::Inp(uint16_t address) {
  ++accesses_;
  BusTime();
  if (address == base()) return last_data_;
  // The sum is an int, so the cast wraps it to a port address: base 0xFFFF gives 0, not 65536.
  if (address != static_cast<uint16_t>(base() + 1)) return 0xFF;
  ParallelBoard* board = Board();
  // Pin 10 shows the board's data line inverted; the other inputs idle high.
  return board != nullptr && board->DataOut() ? 0xBF : 0xFF;
}

platform::PortIo* SimPortAccess::Acquire(uint16_t base, platform::PortAccessStatus& status) {
  // The port list and the simulated flag are set before the check, so a refused request still
  // reports which port exists. The bench keeps ownership of the returned port.
  status = platform::PortAccessStatus{};
  status.ports = Ports();
  status.simulated = true;
  if (base != bench_.base()) {
    status.failure = platform::PortAccessFailure::kNoPort;
    return nullptr;
  }
  status.device = "simulated parallel port";
  return &bench_.port();
}

}  // namespace sim
