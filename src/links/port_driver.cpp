/*
 * Makes the parallel port usable by the bit-level frames, along one of two routes picked by
 * OsName. On the NT family the registry start value of the giveio service decides whether a batch
 * file has to install the driver, and the same value read again afterwards tells whether that
 * worked. On Linux the port itself is claimed and the resulting pointer goes into p.os.port, where
 * the frames pick it up. The registry, process and port-access services are pointers that may be
 * null, and each helper checks its own before use.
 */
#include "links/port_driver.h"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/format.h"
#include "core/program.h"
#include "toolkit/app.h"

namespace {

constexpr uint32_t kTypeText = 1;
constexpr uint32_t kTypeNumber = 4;

// The NT path forms inside the batch file and on its command line keep backslashes: they are
// read by the NT command interpreter, whatever this program's own path separator.
std::string NtPath(const std::string& folder, const char* file) { return folder + "\\" + file; }

// For folder C:\App the first line runs "C:\App\instdrv2" with giveio remove, the second runs it
// with giveio and "C:\App\Giveio.sys". The quotes keep a folder name with spaces in one argument.
std::string BatchFileText(const std::string& folder) {
  std::string installer = "\"";
  installer += NtPath(folder, "instdrv2");
  installer += '"';
  std::string text = installer;
  text += " giveio remove\r\n";
  text += installer;
  text += " giveio \"";
  text += NtPath(folder, "Giveio.sys");
  text += "\"\r\n";
  return text;
}

std::string HexList(const std::vector<uint16_t>& ports) {
  if (ports.empty()) return "none";
  std::string text;
  for (uint16_t port : ports) {
    if (!text.empty()) text += ", ";
    text += Hex(port);
  }
  return text;
}

void ClaimPort(Program& p) {
  platform::PortAccess* access = p.os.port_access;
  if (access == nullptr) return;
  const auto base = static_cast<uint16_t>(p.state.PortAddress);
  platform::PortAccessStatus status;
  platform::PortIo* port = access->Acquire(base, status);
  // Stored before the test on purpose: a failed claim leaves null here, which the frames treat as
  // nothing attached, instead of a pointer to the port held before.
  p.os.port = port;
  if (port != nullptr) return;
  p.app.MsgBox(std::string(kDriversNotInstalled) + "\r\n" + PortAccessAdvice(status), "Error");
}

}  // namespace

std::string RegistryReadValue(Program& p, const std::string& key, const std::string& name) {
  if (p.os.registry == nullptr) return {};
  uint32_t type = 0;
  std::vector<uint8_t> data;
  if (!p.os.registry->QueryValue(key, name, type, data)) return {};
  if (type == kTypeText) {
    // The data ends with its terminating zero; drop that character.
    if (data.empty()) return {};
    return std::string(data.begin(), data.end() - 1);
  }
  if (type == kTypeNumber) {
    if (data.size() < 4) return {};
    // The number is stored low byte first: 02 00 00 00 reads as "2". Bytes after the fourth are
    // ignored.
    const uint32_t u = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                       static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
    return std::to_string(static_cast<int32_t>(u));
  }
  return {};
}

void RegistryWriteValue(Program& p, const std::string& key, const std::string& name, int32_t type,
                        const std::string& value) {
  if (p.os.registry == nullptr) return;
  std::vector<uint8_t> data;
  if (type == static_cast<int32_t>(kTypeText)) {
    data.assign(value.begin(), value.end());
    data.push_back(0);
  } else if (type == static_cast<int32_t>(kTypeNumber)) {
    int32_t n = 0;
    const char* end = value.data() + value.size();
    // Text that does not start with a number, or one outside the 32-bit range, writes nothing.
    // Parsing stops at the first other character, so "2x" would write 2.
    if (std::from_chars(value.data(), end, n).ec != std::errc()) return;
    const auto u = static_cast<uint32_t>(n);
    data = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
            static_cast<uint8_t>(u >> 24)};
  } else {
    return;
  }
  p.os.registry->SetValue(key, name, static_cast<uint32_t>(type), data);
}

int32_t RunAndWait(Program& p, const std::string& command_line) {
  if (p.os.processes == nullptr) return -1;
  return p.os.processes->RunAndWait(command_line);
}

void giveio(Program& p) {
  if (p.os.port_access != nullptr) p.os.port_access->GiveIo();
}

void PreparePortAccess(Program& p) {
  // The value comes back as decimal text. A missing key reads as empty text, so it counts as not
  // installed and the installation runs.
  if (RegistryReadValue(p, kGiveioKey, kGiveioStart) == "2") return;

  const std::string& folder = p.os.program_folder;
  {
    // The file itself lives in the program folder as this platform names it.
    std::ofstream bat(std::filesystem::path(folder) / "temp.bat",
                      std::ios::binary | std::ios::trunc);
    // The block ends here so that the stream is flushed and closed before the interpreter opens
    // the file. Binary mode keeps each \r\n as written.
    bat << BatchFileText(folder);
  }
  // Whether the installer ran is judged only by the start value below.
  std::string command = "\"";
  command += NtPath(folder, "temp.bat");
  command += '"';
  RunAndWait(p, command);

  // A start value of 3 is taken as the sign that the installer registered the service, and it is
  // then raised to 2, which makes the next call return at once. Any other value, or none, shows
  // the message.
  if (RegistryReadValue(p, kGiveioKey, kGiveioStart) == "3") {
    RegistryWriteValue(p, kGiveioKey, kGiveioStart, kTypeNumber, "2");
    return;
  }
  p.app.MsgBox(kDriversNotInstalled, "Error");
}

std::string PortAccessAdvice(const platform::PortAccessStatus& status) {
  const std::string device = status.device.empty() ? "the parallel port" : status.device;
  switch (status.failure) {
    case platform::PortAccessFailure::kNone:
      return {};
    case platform::PortAccessFailure::kNoPort:
      // The bench has no driver to load: what helps is the address it answers at.
      if (status.simulated) {
        return "There is no parallel port at that address on the simulated bench (ports found: " +
               HexList(status.ports) + "): type " + HexList(status.ports) +
               ", or start with --simulate=port=HEX to move the bench's port.";
      }
      return "There is no parallel port at that address (ports found: " + HexList(status.ports) +
             "); the parport_pc and ppdev modules must be loaded.";
    case platform::PortAccessFailure::kPermission:
      return "Permission denied on " + device +
             ": join the group lp (then log in again) to use the parallel port.";
    case platform::PortAccessFailure::kBusy:
      return device + " is busy: another program holds the port; close it and try again.";
    // Only this case leaves the switch, to be explained by the system's text for status.error.
    case platform::PortAccessFailure::kOther:
      break;
  }
  return device + " could not be opened: " + std::strerror(status.error) + ".";
}

void PrepareLinkAccess(Program& p) {
  ProgramState& s = p.state;
  if (s.OsName == "WinXP" || s.OsName == "WinNT") {
    if (s.PortAccessPrepared) return;
    PreparePortAccess(p);
    giveio(p);
    // Set even when the preparation failed, so the message is not repeated at each later choice of
    // the link.
    s.PortAccessPrepared = true;
  } else if (s.OsName == "Linux") {
    // Address 0 is no port; the windows fall back to no link for it.
    if (s.PortAddress != 0) ClaimPort(p);
    s.PortAccessPrepared = true;
  }
}
