#include "devices/recording.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/channels.h"
#include "core/program.h"
#include "devices/devices.h"
#include "devices/link_types.h"
#include "devices/log_format.h"
#include "devices/runs.h"
#include "platform/append_file.h"
#include "toolkit/app.h"

namespace {

using WallClock = std::chrono::steady_clock;

// Rows wait at most this long in the process (the promise is 100 ms: the loop looks at least
// every 10 ms, between rows and in every piece of a wait).
constexpr auto kWriteAfter = std::chrono::milliseconds(50);
// And reach the disk at least this often (the promise is a second).
constexpr auto kSyncEvery = std::chrono::milliseconds(250);
// The rows held between writes: far more than 100 ms of the fastest link, never reallocated.
constexpr size_t kBufferBytes = size_t{1} << 20;
constexpr size_t kWriteAtBytes = kBufferBytes - 4096;
constexpr size_t kLongestRow = 512;
// A wait is cut into pieces this long, each after a yield, so the window stays live.
constexpr double kWaitPieceS = 0.010;
constexpr double kStatusEveryS = 0.1;

// The file of one recording: rows gathered in a buffer of fixed size and handed to the system in
// whole rows, one write(2) each time, at least every kWriteAfter; a thread of its own syncs what
// went out to the disk, so the sampling loop never waits for the disk.
class RecordingFile {
 public:
  RecordingFile() { buffer_.reserve(kBufferBytes); }
  ~RecordingFile() { StopSyncing(); }
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  int Open(const std::string& path, bool replace) {
    path_ = path;
    const int error = replace ? file_.Create(path) : file_.CreateNew(path);
    made_ = error == 0 && !replace;
    return error;
  }

  // The header, written at once (it is not counted as rows).
  int WriteHeader(const std::string& text) {
    size_t kept = 0;
    const int error = file_.WriteRows(text, kept);
    bytes_ += static_cast<int64_t>(kept);
    return error;
  }

  void StartSyncing() {
    syncer_ = std::thread([this] { SyncLoop(); });
  }

  std::string& buffer() { return buffer_; }
  // A row was appended to buffer().
  void Added() {
    if (pending_rows_++ == 0) oldest_ = WallClock::now();
  }
  // Writes what waits when it has waited long enough or fills the buffer. 0 or the errno.
  int Tick() {
    if (pending_rows_ == 0) return 0;
    if (buffer_.size() < kWriteAtBytes && WallClock::now() - oldest_ < kWriteAfter) return 0;
    return Flush();
  }
  int Flush() {
    if (buffer_.empty()) return 0;
    size_t kept = 0;
    const int error = file_.WriteRows(buffer_, kept);
    rows_kept_ += std::count(buffer_.begin(), buffer_.begin() + static_cast<ptrdiff_t>(kept), '\n');
    bytes_ += static_cast<int64_t>(kept);
    buffer_.clear();
    pending_rows_ = 0;
    unsynced_.store(true);
    return error;
  }

  // The footer, the measured rate in its header field, then the disk.
  int Finish(const std::string& footer, size_t rate_at, const std::string& rate_field) {
    int error = Flush();
    size_t kept = 0;
    if (error == 0) error = file_.WriteRows(footer, kept);
    bytes_ += static_cast<int64_t>(kept);
    if (error == 0) error = file_.OverwriteAt(static_cast<int64_t>(rate_at), rate_field);
    StopSyncing();
    if (const int e = file_.Sync(); error == 0) error = e;
    if (const int e = file_.Close(); error == 0) error = e;
    if (error == 0 && sync_error_.load() != 0) error = sync_error_.load();
    return error;
  }

  // Takes away a new file whose header could not be written: nothing else is in it.
  void Abandon() {
    StopSyncing();
    file_.Close();
    std::error_code ignored;
    if (made_) std::filesystem::remove(path_, ignored);
  }

  int sync_error() const { return sync_error_.load(); }
  int64_t rows_kept() const { return rows_kept_; }
  int64_t bytes() const { return bytes_; }
  int64_t FreeBytes() const { return file_.FreeBytes(); }
  std::string reason(int error) const {
    return file_.reason().empty() ? std::strerror(error) : file_.reason();
  }

 private:
  void SyncLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
      wake_.wait_for(lock, kSyncEvery);
      if (unsynced_.exchange(false)) {
        lock.unlock();
        if (const int error = file_.Sync(); error != 0 && error != EINVAL) {
          sync_error_.store(error);
        }
        lock.lock();
      }
    }
  }

  void StopSyncing() {
    if (!syncer_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    syncer_.join();
  }

  platform::AppendFile file_;
  std::string path_;
  bool made_ = false;
  std::string buffer_;
  int64_t pending_rows_ = 0;
  WallClock::time_point oldest_{};
  int64_t rows_kept_ = 0;
  int64_t bytes_ = 0;

  std::thread syncer_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::atomic<bool> unsynced_{false};
  std::atomic<int> sync_error_{0};
};

// Per column: mean, smallest and largest over every row, in double; NaN values left out.
struct ColumnStats {
  double sum = 0;
  int64_t n = 0;
  double min = std::numeric_limits<double>::quiet_NaN();
  double max = std::numeric_limits<double>::quiet_NaN();
  void Add(float v) {
    if (std::isnan(v)) return;
    sum += v;
    ++n;
    if (!(v >= min)) min = v;
    if (!(v <= max)) max = v;
  }
};

// Reads one row's inputs as a log run does: the QV7720 board sets its multiplexer and converts
// within one read; the SPI chips on the parallel port return, in each frame, the conversion the
// frame before selected, so there every read selects the next input of the row.
void ReadInputs(Program& p, const std::vector<int16_t>& inputs, bool trail_by_one,
                std::span<float> values) {
  ProgramState& s = p.state;
  const int16_t plotted = s.InputSelect;
  const size_t n = std::min(inputs.size(), values.size());
  if (n == 1) {
    values[0] = CodeToUnits(s, inputs[0], ReadSample(p, inputs[0]));
    return;
  }
  for (size_t k = 0; k < n; ++k) {
    s.InputSelect = inputs[k];
    if (trail_by_one) {
      if (k == 0) ReadSample(p, s.InputSelect);
      s.InputSelect = k + 1 < n ? inputs[k + 1] : inputs[0];
    }
    values[k] = CodeToUnits(s, inputs[k], ReadSample(p, s.InputSelect));
  }
  s.InputSelect = plotted;
}

std::string ErrorText(const std::string& what, const std::string& path, const std::string& why) {
  return what + "\r\n" + path + "\r\n" + why;
}

}  // namespace

std::string RecordingLinkText(const ProgramState& s) {
  const LinkType* link = LinkTypeOf(s);
  if (link == nullptr) return "none";
  if (s.LinkKind == Link::kParallel) return "parallel port 0x" + link->batch_where(s);
  if (s.LinkKind == Link::kUsb) return "USB adapter slot " + link->batch_where(s);
  return std::string(link->name) + " " + link->batch_where(s);
}

RecordingResult Record(Program& p, const RecordingPlan& plan,
                       std::span<RecordingView* const> views) {
  ProgramState& s = p.state;
  platform::Clock& clock = *p.os.clock;
  RecordingResult result;
  result.columns = RecordingColumns(s);
  const std::vector<int16_t> inputs = LoggedInputs(s);
  if (inputs.empty()) {
    p.app.MsgBox("Please choose the inputs to record in Datalog Setup (Configure)");
    return result;
  }
  const size_t width = result.columns.size();
  const bool with_temperature = width > inputs.size();

  RecordingFile file;
  if (const int error = file.Open(plan.path, plan.replace); error != 0) {
    p.app.MsgBox(ErrorText("Cannot create the recording file", plan.path, file.reason(error)));
    return result;
  }
  float temperature = ReadTemperature(p);  // the display, and the pipeline on the input
  if (ProgramEnding(p)) {
    file.Abandon();
    result.end = RecordingEnd::kEnding;
    return result;
  }

  RecordingHeader header;
  header.device = s.DeviceModel;
  header.link = RecordingLinkText(s);
  header.rate_asked_hz = plan.rate_hz;
  header.temperature_period_s = plan.temperature_period_s;
  header.start_utc = UtcIso8601(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count());
  header.program = plan.program;
  header.bench = plan.bench;
  size_t rate_at = 0;
  if (const int error = file.WriteHeader(RecordingHeaderText(header, result.columns, rate_at));
      error != 0) {
    const std::string why = file.reason(error);
    file.Abandon();
    p.app.MsgBox(ErrorText("Cannot create the recording file", plan.path, why));
    return result;
  }
  file.StartSyncing();

  std::vector<float> values(width, std::numeric_limits<float>::quiet_NaN());
  std::vector<ColumnStats> stats(width);
  const bool trail_by_one = ReadsTrailByOne(s);
  const double period = plan.rate_hz > 0 ? 1.0 / plan.rate_hz : 0.0;
  // Row k's time is k periods after the start; a duration takes the rows whose time is below it.
  const int64_t paced_rows =
      period > 0 && plan.duration_s > 0
          ? static_cast<int64_t>(std::ceil(plan.duration_s * plan.rate_hz - 1e-9))
          : 0;

  for (RecordingView* v : views) v->OnStart(p, result.columns);
  s.StopRequest = false;
  RecordingStatus& st = result.status;
  const double t0 = clock.MonotonicSeconds();
  double next_temperature = 0;
  double next_status = 0;
  double last_time = 0;
  std::string write_failure;

  auto status_now = [&](double t) {
    st.elapsed_s = t;
    st.file_bytes = file.bytes() + static_cast<int64_t>(file.buffer().size());
    st.free_bytes = file.FreeBytes();
    // To the microhertz: the clock's last bits say nothing of the rate.
    st.measured_hz = st.rows > 1 && last_time > 0
                         ? std::round(static_cast<double>(st.rows - 1) / last_time * 1e6) / 1e6
                         : 0.0;
  };
  // After each row and each piece of a wait: a yield, the file's cadence, Stop. False when the
  // recording ends, with result.end set.
  auto between = [&](double t) {
    if (const int error = file.Tick(); error != 0 || file.sync_error() != 0) {
      write_failure = file.reason(error != 0 ? error : file.sync_error());
      result.end = RecordingEnd::kWriteError;
      return false;
    }
    if (t >= next_status) {
      next_status = t + kStatusEveryS;
      status_now(t);
      for (RecordingView* v : views) v->OnStatus(p, st);
    }
    p.app.DoEvents();
    if (ProgramEnding(p)) {
      result.end = RecordingEnd::kEnding;
      return false;
    }
    if (s.StopRequest) {
      result.end = RecordingEnd::kStopped;
      return false;
    }
    return true;
  };

  while (true) {
    if (plan.samples > 0 && st.rows >= plan.samples) {
      result.end = RecordingEnd::kSamples;
      break;
    }
    const double due = static_cast<double>(st.rows) * period;
    double t = clock.MonotonicSeconds() - t0;
    if (plan.duration_s > 0 && (period > 0 ? st.rows >= paced_rows : t >= plan.duration_s)) {
      result.end = RecordingEnd::kDuration;
      break;
    }
    // Waited for on the absolute deadline: a clock that moves exactly to it ends the wait.
    const double deadline = t0 + due;
    bool going = true;
    for (double now = t0 + t; period > 0 && now < deadline && going;) {
      clock.WaitUntil(std::min(deadline, now + kWaitPieceS));
      now = clock.MonotonicSeconds();
      t = now - t0;
      if (now < deadline) going = between(t);
    }
    if (!going) break;
    if (period > 0 && t > due + period) ++st.late_samples;

    ReadInputs(p, inputs, trail_by_one, std::span<float>(values).first(inputs.size()));
    if (with_temperature && t >= next_temperature) {
      temperature = ReadTemperature(p);
      while (next_temperature <= t) next_temperature += plan.temperature_period_s;
    }
    if (ProgramEnding(p)) {
      result.end = RecordingEnd::kEnding;
      break;
    }
    // A failed transfer read nothing: the row is not written.
    if (AdapterFailed(s)) {
      result.end = RecordingEnd::kLinkFailed;
      break;
    }
    if (with_temperature) values[width - 1] = temperature;
    // A row never outgrows the buffer: it is written out before it could.
    if (file.buffer().size() + kLongestRow > file.buffer().capacity()) {
      if (const int error = file.Flush(); error != 0) {
        write_failure = file.reason(error);
        result.end = RecordingEnd::kWriteError;
        break;
      }
    }
    AppendRecordingRow(file.buffer(), t, values);
    file.Added();
    last_time = t;
    ++st.rows;
    for (size_t c = 0; c < width; ++c) stats[c].Add(values[c]);
    for (RecordingView* v : views) v->OnRow(p, t, values);
    if (!between(t)) break;
  }

  const double end_t = clock.MonotonicSeconds() - t0;
  status_now(end_t);
  switch (result.end) {
    case RecordingEnd::kStopped:
      result.ended = plan.stop_reason ? plan.stop_reason() : "stop";
      if (result.ended.empty()) result.ended = "stop";
      break;
    case RecordingEnd::kDuration:
      result.ended = "duration";
      break;
    case RecordingEnd::kSamples:
      result.ended = "samples";
      break;
    case RecordingEnd::kLinkFailed:
      result.ended = "link failed";
      break;
    case RecordingEnd::kEnding:
      result.ended = "stop";
      break;
    default:
      result.ended = "write error: " + write_failure;
      break;
  }
  const std::string footer =
      RecordingFooterText(st.rows, st.late_samples, st.measured_hz, result.ended);
  int error = file.Finish(footer, rate_at, MeasuredRateField(st.measured_hz));
  result.rows_kept = std::min(file.rows_kept(), st.rows);
  st.file_bytes = file.bytes();
  if (result.end != RecordingEnd::kWriteError && error != 0) {
    // The rows are in; the footer, the rate field or the disk failed.
    write_failure = file.reason(error);
    result.end = RecordingEnd::kWriteError;
    result.ended = "write error: " + write_failure;
  }
  if (result.end == RecordingEnd::kWriteError && !ProgramEnding(p)) {
    p.app.MsgBox(ErrorText("Cannot write to the recording file", plan.path, write_failure) +
                 "\r\n\r\nThe recording has stopped; " + std::to_string(result.rows_kept) +
                 " rows are kept in the file.");
  }
  for (size_t c = 0; c < width; ++c) {
    result.mean.push_back(stats[c].n > 0 ? stats[c].sum / static_cast<double>(stats[c].n)
                                         : std::numeric_limits<double>::quiet_NaN());
    result.min.push_back(stats[c].min);
    result.max.push_back(stats[c].max);
  }
  if (!ProgramEnding(p)) {
    for (RecordingView* v : views) v->OnStatus(p, st);
  }
  return result;
}
