/*
 * Makes one recording into a file in the working directory and turns its outcome into an exit
 * status. BatchRecord settles the path, fills a RecordingPlan from the options, hands it to
 * Record, and passes the result to Report, which prints either one JSON line or a text table. The
 * signal number behind io.stop_signal is shared by the reason given for a stop and by the exit
 * status. Messages about the file go to io.err, so io.out carries the results only.
 */
#include "ui/batch_record.h"

#include <charconv>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "core/program.h"
#include "devices/link_types.h"
#include "devices/recording.h"
#include "devices/runs.h"
#include "platform/plain_files.h"
#include "ui/json_text.h"
#include "ui/version.h"

namespace ui {

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
// How many names the next free one is looked for in.
constexpr int kMostNamesTried = 100000;

std::string SignalName(int signal_number) {
  switch (signal_number) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGQUIT:
      return "SIGQUIT";
    default:
      return "signal " + std::to_string(signal_number);
  }
}

// 0 means no signal, also when no place for one was given. The number is read anew at each call,
// so one that arrives during the recording is seen.
int Signal(const BatchStreams& io) { return io.stop_signal != nullptr ? *io.stop_signal : 0; }

std::string InterfaceText(const ProgramState& s) {
  const LinkType* link = LinkTypeOf(s);
  if (link == nullptr) return "none";
  return std::string(link->name) + ":" + link->batch_where(s);
}

// The columns, mean, min and max of the result are read with one index and must be equally long.
void Report(const ProgramState& s, const BatchOptions& o, BatchStreams& io, const std::string& path,
            const RecordingResult& r) {
  const RecordingStatus& st = r.status;
  if (o.json) {
    std::string j = "{\"device\":" + JsonText(s.DeviceModel);
    j += ",\"interface\":" + JsonText(InterfaceText(s));
    j += ",\"file\":" + JsonText(path);
    j += ",\"rows\":" + std::to_string(st.rows);
    j += ",\"rows_kept\":" + std::to_string(r.rows_kept);
    j += ",\"late_samples\":" + std::to_string(st.late_samples);
    // Without --rate the option holds 0, which is shown as null rather than as a rate of zero.
    j += ",\"rate_asked_hz\":" + (o.record_rate_hz > 0 ? JsonDouble(o.record_rate_hz) : "null");
    j += ",\"rate_measured_hz\":" + JsonDouble(st.measured_hz);
    j += ",\"duration_s\":" + JsonDouble(st.elapsed_s);
    j += ",\"file_bytes\":" + std::to_string(st.file_bytes);
    j += ",\"ended\":" + JsonText(r.ended);
    j += ",\"columns\":{";
    for (size_t c = 0; c < r.columns.size(); ++c) {
      if (c > 0) j += ",";
      j += JsonText(r.columns[c].key) + ":{\"average\":" + JsonDouble(r.mean[c]) +
           ",\"min\":" + JsonDouble(r.min[c]) + ",\"max\":" + JsonDouble(r.max[c]) + "}";
    }
    j += "}}";
    io.out << j << "\n";
    io.out.flush();
    return;
  }
  auto line = [&io](std::string name, const std::string& value) {
    // Pads to 12 characters, or to one space past a longer name: "Late" fills 12, a 15-character
    // column key 16.
    name.resize(std::max<size_t>(name.size() + 1, 12), ' ');
    io.out << name << value << "\n";
  };
  io.out << s.DeviceModel << " on " << InterfaceText(s) << ", recording of " << st.rows
         << " rows\n";
  line("Rate (Hz)", (o.record_rate_hz > 0 ? JsonDouble(o.record_rate_hz) : std::string("fastest")) +
                        " asked, " + JsonDouble(st.measured_hz) + " measured");
  line("Late", std::to_string(st.late_samples));
  line("Time (s)", JsonDouble(st.elapsed_s));
  line("Ended", r.ended);
  for (size_t c = 0; c < r.columns.size(); ++c) {
    line(r.columns[c].key, "average " + JsonDouble(r.mean[c]) + ", min " + JsonDouble(r.min[c]) +
                               ", max " + JsonDouble(r.max[c]));
  }
  line("File", path);
  io.out.flush();
}

}  // namespace

// With run_1.tsv taken, "run" gives "run_2.tsv", without the directory. Nothing is created or
// reserved. When all the numbers tried are taken the result is empty, and BatchRecord leaves the
// hint out.
std::string NextFreeRecordingName(const std::string& name, const std::string& cwd) {
  for (int k = 1; k <= kMostNamesTried; ++k) {
    const std::string file = name + "_" + std::to_string(k) + ".tsv";
    if (!platform::NameExists(cwd + "/" + file)) return file;
  }
  return "";
}

int BatchRecord(Program& p, const BatchOptions& o, BatchStreams& io) {
  ProgramState& s = p.state;
  ActiveRun run(p);
  if (run.refused()) return kFailed;
  if (!SetupOK(p)) return kFailed;

  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  if (ec) {
    io.err << "zephrin-eval: cannot find the working directory: " << ec.message() << "\n";
    return kFailed;
  }
  const std::string cwd = here.string();
  RecordingPlan plan;
  plan.path = cwd + "/" + o.record_name + ".tsv";
  if (platform::NameExists(plan.path)) {
    // --overwrite replaces a regular file only; a directory or other kind of that name is refused
    // even with it, and the message then names the kind.
    if (!o.overwrite || !platform::NotARegularFileKind(plan.path).empty()) {
      std::string why = o.record_name + ".tsv exists";
      if (const std::string kind = platform::NotARegularFileKind(plan.path); !kind.empty()) {
        why += " and is " + kind + ", not a plain file";
      } else if (const std::string free = NextFreeRecordingName(o.record_name, cwd);
                 !free.empty()) {
        why += "; the next free name is " + free + "; --overwrite replaces it";
      }
      io.err << "zephrin-eval: " << why << "\n";
      return kFailed;
    }
    plan.replace = true;
  }
  plan.rate_hz = o.record_rate_hz;
  plan.duration_s = o.record_duration_s;
  plan.samples = o.record_samples;
  plan.program = "Zephrin Evaluation " + VersionText();
  plan.bench = io.bench_settings;
  // Evaluated when Record asks, not now, so it can name a signal that comes later, as "signal
  // SIGINT". It holds `io` by reference, which outlives the plan.
  plan.stop_reason = [&io]() -> std::string {
    const int signal_number = Signal(io);
    return signal_number != 0 ? "signal " + SignalName(signal_number) : "stop";
  };

  const RecordingResult r = Record(p, plan);
  if (r.end == RecordingEnd::kNotStarted) return kFailed;
  // Reported before the failure test below, so a recording cut short by a write error or a lost
  // link still shows its figures.
  Report(s, o, io, plan.path, r);
  run.End();
  DropFailedLink(p);
  // A failure outranks a signal: when both occurred the status is 1.
  if (r.end == RecordingEnd::kWriteError || r.end == RecordingEnd::kLinkFailed) return kFailed;
  if (const int signal_number = Signal(io); signal_number != 0) {
    // With no duration or count a signal is the expected way to end, hence 0. Otherwise it cut the
    // recording short: SIGINT, number 2, gives 130.
    const bool open_ended = o.record_duration_s <= 0 && o.record_samples <= 0;
    return open_ended ? kDone : 128 + signal_number;
  }
  return kDone;
}

}  // namespace ui
