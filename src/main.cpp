// The process entry: reads the options, picks the backends and wires them into one Program.
// This is the one place that decides whether the bench is real or simulated.

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/program.h"
#include "forms/windows.h"
#include "links/ezusb.h"
#include "links/ezusb_trace.h"
#include "platform/clock.h"
#include "platform/linux/libusb_ezusb.h"
#include "platform/linux/posix_processes.h"
#include "platform/linux/ppdev_port.h"
#include "platform/linux/uname_sysinfo.h"
#include "platform/plain_files.h"
#include "platform/services.h"
#include "platform/tracing_port_io.h"
#include "sim/bench.h"
#include "sim/bench_config.h"
#include "sim/usb_bench_target.h"
#include "sim/usb_card.h"
#include "sim/usb_card_driver.h"
#include "sim/virtual_clock.h"
#include "toolkit/headless.h"
#include "toolkit/qt/help_window.h"
#include "toolkit/qt/qt_app.h"
#include "ui/batch.h"
#include "ui/batch_options.h"
#include "ui/command_line.h"
#include "ui/frm_file.h"
#include "ui/main_sequence.h"
#include "ui/mdi_analyzer.h"
#include "ui/program_windows.h"
#include "ui/version.h"

namespace {

constexpr char kSimulatedCaption[] = " [simulated bench]";

std::vector<std::string> Arguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

// The folder the executable lives in; the current directory when the link cannot be read.
std::string ProgramFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path(ec).string();
  return exe.parent_path().string();
}

// The adapter card items of --simulate=..., which the card parser takes before the bench's.
std::string UsbCardHelp() {
  return "Simulated adapter cards, in the same --simulate=... list:\n"
         "  cards=0:FIFO4     the cards in slots 0..3, each SLOT:FIFO4 or SLOT:MCP, optionally\n"
         "                    :full or :high speed, e.g. cards=0:FIFO4,2:MCP:full; cards=none\n"
         "                    for none (default: one high-speed FIFO4 card in slot 0)\n"
         "  usb_fail_write=N  the N-th bulk write of the first card fails\n"
         "  usb_fail_read=N   the N-th bulk read of the first card fails\n"
         "  usb_unplug=N      the first card leaves the bus after N bulk transfers\n"
         "  usb_speed=high    bus speed of the cards that name none: high (about 125 us per\n"
         "                    bulk OUT or IN) or full (about 1 ms); bus_timing=off answers at "
         "once\n"
         "  usb_product=HEX   product id the first card reports (e.g. ED04: another product)\n"
         "  usb_max_packet=N  max packet size of the first card's pipes (0 included)\n"
         "  usb_firmware=M.N  firmware revision bytes the first card reports (default 1.3)\n"
         "  usb_strings=empty the first card's string descriptors: empty (length 2) or wide\n"
         "                    (characters above 0xFF)\n";
}

// What --simulate=... asks of the bench and its adapter cards.
struct SimulateSettings {
  sim::BenchConfig bench;
  sim::UsbCardConfig cards;
};

bool ReadSimulateSettings(const std::string& text, SimulateSettings& settings, std::string& error) {
  std::string rest;
  if (!sim::ParseUsbCardConfig(text, settings.cards, rest, error)) return false;
  return sim::ParseBenchConfig(rest, settings.bench, error);
}

// The services of one run, real or simulated, alive as long as the Program that points at them.
struct Backends {
  platform::SystemClock system_clock;
  // clock=virtual: the bench's modelled time for the whole program, the bench and the traces.
  std::unique_ptr<sim::VirtualClock> virtual_clock;
  platform::Clock* clock = &system_clock;
  platform::UnameSysInfo sysinfo;
  platform::PosixProcesses processes;

  // The parallel port: ppdev on the hardware, the bench's port when simulated.
  std::unique_ptr<platform::PpdevPortAccess> ppdev;
  std::unique_ptr<sim::Bench> bench;
  std::unique_ptr<sim::SimPortAccess> sim_port;
  std::unique_ptr<platform::TracingPortIo> port_trace;
  std::unique_ptr<platform::TracingPortAccess> traced_port;

  // The adapter cards: libusb on the hardware, cards on the bench's boards when simulated.
  std::unique_ptr<platform::LibUsbEzUsb> libusb;
  std::unique_ptr<sim::BenchUsbTarget> usb_target;
  std::unique_ptr<sim::SimEzUsb> sim_usb;
  std::unique_ptr<TracingEzUsb> usb_trace;
};

// Picks the port access and the adapter driver and puts them into `os`. os.port stays null:
// the link preparation claims the port when a parallel link is chosen or restored.
void CreateBackends(const ui::Options& options, const SimulateSettings& settings, Backends& b,
                    platform::Services& os) {
  if (options.simulate && settings.bench.virtual_clock) {
    b.virtual_clock = std::make_unique<sim::VirtualClock>(b.system_clock.SecondsSinceMidnight());
    b.clock = b.virtual_clock.get();
  }
  os.clock = b.clock;
  os.sysinfo = &b.sysinfo;
  os.processes = &b.processes;
  os.program_folder = ProgramFolder();

  platform::PortAccess* access = nullptr;
  platform::EzUsbDriver* ezusb = nullptr;
  const uint16_t vendor_id = AdapterVendorId();
  if (options.simulate) {
    b.bench = std::make_unique<sim::Bench>(*b.clock, settings.bench);
    b.sim_port = std::make_unique<sim::SimPortAccess>(*b.bench);
    access = b.sim_port.get();
    b.usb_target = std::make_unique<sim::BenchUsbTarget>(*b.bench);
    b.sim_usb = std::make_unique<sim::SimEzUsb>(vendor_id, b.usb_target.get(), settings.cards);
    // Each request then takes its time on the bus, as the port's accesses do.
    if (settings.bench.bus_timing) b.sim_usb->SetBusClock(b.clock);
    ezusb = b.sim_usb.get();
  } else {
    b.ppdev = std::make_unique<platform::PpdevPortAccess>();
    access = b.ppdev.get();
    b.libusb = std::make_unique<platform::LibUsbEzUsb>(vendor_id);
    ezusb = b.libusb.get();
  }

  if (!options.trace_file.empty()) {
    // Both traces append to the one file, each line one write, so their order is kept.
    b.port_trace = std::make_unique<platform::TracingPortIo>(options.trace_file, nullptr);
    b.traced_port = std::make_unique<platform::TracingPortAccess>(*access, *b.port_trace);
    access = b.traced_port.get();
    b.usb_trace = std::make_unique<TracingEzUsb>(options.trace_file, ezusb);
    ezusb = b.usb_trace.get();
    if (options.trace_times) {
      const double start = b.clock->MonotonicSeconds();
      b.port_trace->SetTimes(b.clock, start);
      b.usb_trace->SetTimes(b.clock, start);
    }
    if (!b.port_trace->is_open() || !b.usb_trace->is_open()) {
      const std::string& why =
          !b.port_trace->is_open() ? b.port_trace->open_failure() : b.usb_trace->open_failure();
      std::cerr << "zephrin-eval: cannot open the trace file " << options.trace_file << ": " << why
                << " Running untraced.\n";
    }
  }

  os.port_access = access;
  os.ezusb = ezusb;
}

// The board the bench plugs in, and the chip the adapter card reaches, follow the selected model.
void FollowSelectedModel(Backends& b, Program& p) {
  auto model = [&p] { return std::string_view(p.state.DeviceModel); };
  if (b.bench) b.bench->SetModelSource(model);
  if (b.usb_target) b.usb_target->SetModelSource(model);
}

// Tells scripts the window is up and signals are handled: the caption, written whole under a
// temporary name and then renamed, so a reader never sees half of it. A name that is a link, a
// FIFO, a device or a directory is refused.
void WriteReadyFile(const std::string& path, const std::string& caption) {
  const std::string reason = platform::ReplaceRegularFile(path, caption + "\n");
  if (!reason.empty()) {
    std::cerr << "zephrin-eval: cannot write the ready file " << path << ": " << reason << "\n";
  }
}

// The one Program of the process, on `app` and the backends the options pick, with its windows.
std::unique_ptr<Program> MakeProgram(tk::App& app, const ui::Options& options,
                                     const SimulateSettings& simulate, Backends& backends) {
  platform::Services os;
  CreateBackends(options, simulate, backends, os);
  auto p = std::make_unique<Program>(app, std::move(os));
  p->command_line = options.command_line;
  if (!options.settings_file.empty()) p->settings_file = options.settings_file;
  p->windows = std::make_unique<ui::ProgramWindows>(*p);
  FollowSelectedModel(backends, *p);
  return p;
}

// Set by the signals that end a batch run; the run polls it at every yield.
volatile std::sig_atomic_t batch_signal = 0;

extern "C" void OnBatchSignal(int signal_number) { batch_signal = signal_number; }

// The headless backend with the system's own short date, as the window writes it into logs.
class BatchApp : public tk::HeadlessApp {
 public:
  std::string ShortDate() override { return tk::qt::SystemShortDate(); }
};

// --batch: the same program on the headless backend; no window, no display needed.
int RunBatchMode(const ui::Options& options, const SimulateSettings& simulate) {
  ui::BatchOptions batch;
  std::string error;
  if (error = ui::BatchArgumentError(options); !error.empty()) {
    std::cerr << "zephrin-eval: " << error << "\nTry 'zephrin-eval --help'.\n";
    return 2;
  }
  if (!ui::ParseBatchOptions(options.batch_args, batch, error)) {
    std::cerr << "zephrin-eval: " << error << "\nTry 'zephrin-eval --help'.\n";
    return 2;
  }
  batch.modelled_clock = options.simulate && simulate.bench.virtual_clock;
  // From here on a signal stops the run at its next yield instead of ending the process.
  struct sigaction action = {};
  action.sa_handler = OnBatchSignal;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    sigaction(signal_number, &action, nullptr);
  }
  BatchApp app;
  Backends backends;
  const std::unique_ptr<Program> program = MakeProgram(app, options, simulate, backends);
  Program& p = *program;

  ui::BatchStreams io{std::cout, std::cerr};
  io.progress = !batch.quiet && isatty(STDERR_FILENO) == 1;
  io.stop_signal = &batch_signal;
  if (options.simulate) {
    io.bench_settings = options.simulate_settings.empty() ? "defaults" : options.simulate_settings;
  }
  return ui::RunBatch(p, app, batch, io);
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit must end a log with its message, not end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // Options first: --help, --version and errors need no window system.
  ui::Options options = ui::ParseCommandLine(Arguments(argc, argv));
  if (!options.error.empty()) {
    std::cerr << "zephrin-eval: " << options.error << "\nTry 'zephrin-eval --help'.\n";
    return 2;
  }
  if (options.help) {
    std::cout << ui::UsageText() << "\n"
              << ui::BatchUsageText() << "\n"
              << sim::BenchConfigHelp() << "\n"
              << UsbCardHelp();
    return 0;
  }
  if (options.version) {
    std::cout << "zephrin-eval " << ui::VersionText() << "\n";
    return 0;
  }
  SimulateSettings simulate;
  if (options.simulate) {
    std::string error;
    if (!ReadSimulateSettings(options.simulate_settings, simulate, error)) {
      std::cerr << "zephrin-eval: --simulate: " << error << "\n\n"
                << sim::BenchConfigHelp() << "\n"
                << UsbCardHelp();
      return 2;
    }
  }

  if (options.batch) return RunBatchMode(options, simulate);

  tk::qt::QtApp app(argc, argv, [](const std::string& reason) {
    return "zephrin-eval: cannot open the display (" + reason +
           "); use --batch to measure without one";
  });
  tk::qt::UseDesktopIdentity();
  // Qt has taken its own arguments (-platform, -style ...) out of argv; the rest is ours.
  options = ui::ParseCommandLine(Arguments(argc, argv));

  Backends backends;
  const std::unique_ptr<Program> program = MakeProgram(app, options, simulate, backends);
  Program& p = *program;

  // The load step gives the caption its revision; the bench's note goes after it, before the
  // first message comes over the window. The unload step compares the other windows' captions
  // with this one as it then stands.
  StartOptions start;
  if (options.simulate) start.caption_note = kSimulatedCaption;
  Main(p, start);
  // zephrin-eval FILE: the file in a window of its own.
  if (p.windows->IsLoaded("mdiAnalyzer")) ui::OpenCommandLineFile(p);
  app.CloseOnSignals();
  if (!options.ready_file.empty() && p.windows->IsLoaded("mdiAnalyzer")) {
    WriteReadyFile(options.ready_file, forms::WindowsOf(p).mdiAnalyzer().caption());
  }
  return app.Exec();
}
