#include "platform/linux/ppdev_port.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {

namespace {

// The first decimal number on the first line of a base-addr file ("888\t1912").
std::optional<uint32_t> FirstNumber(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  size_t i = 0;
  while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  if (i == line.size() || !std::isdigit(static_cast<unsigned char>(line[i]))) return std::nullopt;
  uint64_t v = 0;
  for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i) {
    v = v * 10 + static_cast<uint64_t>(line[i] - '0');
    // Checked after each digit, so v never exceeds 32 bits before the next multiplication and the
    // 64-bit value cannot wrap.
    if (v > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<uint32_t>(v);
}

// "parport12" -> 12; anything else (the "default" entry) -> nullopt.
std::optional<int> PortNumber(const std::string& name) {
  constexpr std::string_view kPrefix = "parport";
  if (name.size() <= kPrefix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0) {
    return std::nullopt;
  }
  int n = 0;
  for (size_t i = kPrefix.size(); i < name.size(); ++i) {
    // The bound is tested before the multiplication, so n reaches 1000009 at most and cannot
    // overflow an int.
    if (!std::isdigit(static_cast<unsigned char>(name[i])) || n > 100000) return std::nullopt;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

int Ioctl(int fd, unsigned long request, void* arg) {
  int r;
  do {
    r = ::ioctl(fd, request, arg);
  } while (r < 0 && errno == EINTR);
  return r;
}

// PPCLAIM sleeps while another program holds the port. The claim runs on a helper thread so the
// window thread can give up after `timeout_ms`; a claim given up is released and its descriptor
// closed by the helper whenever the kernel lets it go. Returns 0 or the errno; ETIMEDOUT when
// it was given up, and then the helper owns `fd`.
int ClaimWithTimeout(int fd, int timeout_ms) {
  // Without a positive timeout the claim runs on the calling thread and may block for as long as
  // the port is held.
  if (timeout_ms <= 0) return Ioctl(fd, PPCLAIM, nullptr) == 0 ? 0 : errno;
  struct Claim {
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
    bool abandoned = false;
    int result = 0;
  };
  // Shared ownership, because the detached helper can outlive this call and still needs the state.
  auto claim = std::make_shared<Claim>();
  std::thread([claim, fd] {
    const int e = Ioctl(fd, PPCLAIM, nullptr) == 0 ? 0 : errno;
    std::lock_guard<std::mutex> lock(claim->mutex);
    // The mutex settles who owns `fd`: either the helper sets `done` first and the caller keeps
    // the descriptor, or the caller sets `abandoned` first and the helper cleans up.
    if (claim->abandoned) {
      if (e == 0) Ioctl(fd, PPRELEASE, nullptr);
      ::close(fd);
      return;
    }
    claim->done = true;
    claim->result = e;
    claim->done_cv.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(claim->mutex);
  if (!claim->done_cv.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                               [&] { return claim->done; })) {
    claim->abandoned = true;
    return ETIMEDOUT;
  }
  return claim->result;
}

PortAccessFailure OpenFailure(int e) {
  switch (e) {
    case EACCES:
    case EPERM:
      return PortAccessFailure::kPermission;
    case ENOENT:  // the port exists but ppdev gives it no node
    case ENODEV:
    case ENXIO:
      return PortAccessFailure::kNoPort;
    case EBUSY:
      return PortAccessFailure::kBusy;
    default:
      return PortAccessFailure::kOther;
  }
}

// Separate from OpenFailure because the same errno can differ in meaning: ENXIO is a missing port
// on open but a held one on claim.
PortAccessFailure ClaimFailure(int e) {
  switch (e) {
    case EBUSY:
    case ETIMEDOUT:  // the claim was given up: someone holds the port
    case ENXIO:      // ppdev could not register: the port is held exclusively
      return PortAccessFailure::kBusy;
    case EACCES:
    case EPERM:
      return PortAccessFailure::kPermission;
    default:
      return PortAccessFailure::kOther;
  }
}

}  // namespace

std::vector<ParallelPortEntry> ListParallelPorts(const std::string& proc_root) {
  std::vector<std::pair<int, ParallelPortEntry>> found;
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::path(proc_root) / "sys/dev/parport";
  // The error_code forms keep a missing or unreadable folder from throwing; the loop just ends.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::optional<int> number = PortNumber(name);
    if (!number) continue;
    const std::optional<uint32_t> base = FirstNumber((it->path() / "base-addr").string());
    if (!base || *base > 0xFFFF) continue;
    found.push_back({*number, {name, static_cast<uint16_t>(*base)}});
  }
  // Directory order is arbitrary, and sorting by name would put parport10 before parport2.
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ParallelPortEntry> ports;
  ports.reserve(found.size());
  for (auto& f : found) ports.push_back(std::move(f.second));
  return ports;
}

PpdevPort::PpdevPort(int fd, uint16_t base, std::optional<uint8_t> idle)
    : fd_(fd), base_(base), idle_(idle) {}

PpdevPort::~PpdevPort() {
  // The idle byte has to go out while the claim is still held, so it comes before the release and
  // the close.
  if (idle_) Out(base_, *idle_);
  Request(PPRELEASE, nullptr);
  ::close(fd_);
}

bool PpdevPort::Request(unsigned long request, void* arg) {
  if (Ioctl(fd_, request, arg) == 0) return true;
  // Only the first errno is kept, so later failures do not hide the original cause.
  if (error_ == 0) error_ = errno;
  return false;
}

void PpdevPort::Out(uint16_t port, uint8_t value) {
  if (port != base_) {
    ++refused_;
    return;
  }
  unsigned char byte = value;
  Request(PPWDATA, &byte);
}

uint8_t PpdevPort::Inp(uint16_t port) {
  // Only the status register, one above the base, can be read: 0x379 for a base of 0x378. A
  // refused port and a failed ioctl both give 0xFF, but only the refusal is counted in `refused_`.
  if (port != static_cast<uint16_t>(base_ + 1)) {
    ++refused_;
    return 0xFF;
  }
  unsigned char status = 0xFF;
  if (!Request(PPRSTATUS, &status)) return 0xFF;
  return status;
}

PpdevPortAccess::PpdevPortAccess() : PpdevPortAccess(Options{}) {}

PpdevPortAccess::PpdevPortAccess(Options options) : options_(std::move(options)) {}

PpdevPortAccess::~PpdevPortAccess() = default;

PortIo* PpdevPortAccess::Acquire(uint16_t base, PortAccessStatus& status) {
  status = PortAccessStatus{};
  // The port already held is reused without a new claim, and `status` then stays at its defaults.
  // The returned pointer belongs to this object and lasts until Release or an Acquire of another
  // base.
  if (port_ && port_->base() == base) return port_.get();
  // The old port is given up before the new one is looked up, so a failure below leaves none held.
  Release();

  const std::vector<ParallelPortEntry> ports = ListParallelPorts(options_.proc_root);
  for (const ParallelPortEntry& entry : ports) status.ports.push_back(entry.base);
  const auto match = std::find_if(ports.begin(), ports.end(),
                                  [base](const ParallelPortEntry& e) { return e.base == base; });
  if (match == ports.end()) {
    status.failure = PortAccessFailure::kNoPort;
    return nullptr;
  }
  status.device = (std::filesystem::path(options_.dev_root) / match->name).string();

  int fd;
  do {
    fd = ::open(status.device.c_str(), O_RDWR | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    status.error = errno;
    status.failure = OpenFailure(status.error);
    return nullptr;
  }
  const int claim = ClaimWithTimeout(fd, options_.claim_timeout_ms);
  if (claim != 0) {
    if (claim != ETIMEDOUT) ::close(fd);  // a claim given up keeps it until it ends
    status.error = claim;
    status.failure = ClaimFailure(claim);
    return nullptr;
  }
  port_ = std::make_unique<PpdevPort>(fd, base, options_.idle_byte);
  return port_.get();
}

// Destroying the port sends the idle byte, if one is set, and ends the claim.
void PpdevPortAccess::Release() { port_.reset(); }

std::vector<uint16_t> PpdevPortAccess::Ports() {
  std::vector<uint16_t> bases;
  for (const ParallelPortEntry& entry : ListParallelPorts(options_.proc_root)) {
    bases.push_back(entry.base);
  }
  return bases;
}

}  // namespace platform
