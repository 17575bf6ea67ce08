// The process entry: reads the options, picks the backends and wires them into one Program.

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/program.h"
#include "platform/clock.h"
#include "platform/linux/uname_sysinfo.h"
#include "platform/services.h"
#include "toolkit/qt/qt_app.h"
#include "ui/command_line.h"
#include "ui/main_sequence.h"
#include "ui/program_windows.h"
#include "ui/version.h"

namespace {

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

// Where the simulated bench replaces the port, the adapter driver and the clock with its own.
// The bench is not part of this build yet, so the program starts on the real services.
void CreateSimulatedBench(const ui::Options& options, platform::Services& /*os*/) {
  if (!options.simulate) return;
  std::cerr << "zephrin-eval: the simulated bench is not available in this build; "
               "starting without it\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Options first: --help, --version and errors need no window system.
  ui::Options options = ui::ParseCommandLine(Arguments(argc, argv));
  if (!options.error.empty()) {
    std::cerr << "zephrin-eval: " << options.error << "\nTry 'zephrin-eval --help'.\n";
    return 2;
  }
  if (options.help) {
    std::cout << ui::UsageText();
    return 0;
  }
  if (options.version) {
    std::cout << "zephrin-eval " << ui::VersionText() << "\n";
    return 0;
  }

  tk::qt::QtApp app(argc, argv);
  // Qt has taken its own arguments (-platform, -style ...) out of argv; the rest is ours.
  options = ui::ParseCommandLine(Arguments(argc, argv));

  platform::SystemClock clock;
  platform::UnameSysInfo sysinfo;
  platform::Services os;
  os.clock = &clock;
  os.sysinfo = &sysinfo;
  os.program_folder = ProgramFolder();
  CreateSimulatedBench(options, os);

  Program p(app, std::move(os));
  p.command_line = options.command_line;
  p.windows = std::make_unique<ui::ProgramWindows>(p);

  Main(p);
  app.CloseOnSignals();
  return app.Exec();
}
