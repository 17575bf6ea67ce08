#include "links/ezusb_trace.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "platform/named_files.h"
#include "platform/tracing_port_io.h"

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendHex(std::string& s, const uint8_t* data, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    s.push_back(kHexDigits[data[i] >> 4]);
    s.push_back(kHexDigits[data[i] & 0xF]);
  }
}

void AppendHex32(std::string& s, uint32_t v, int digits) {
  for (int i = digits - 1; i >= 0; --i) s.push_back(kHexDigits[(v >> (4 * i)) & 0xF]);
}

}  // namespace

TracingEzUsb::TracingEzUsb(const std::string& path, platform::EzUsbDriver* inner) : inner_(inner) {
  // Only a plain file: a link is not followed, a FIFO does not block the start.
  const platform::OpenedFile f =
      platform::OpenRegularFile(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
  fd_ = f.fd;
  if (!f.ok()) open_failure_ = f.Reason();
}

TracingEzUsb::~TracingEzUsb() {
  if (fd_ >= 0) ::close(fd_);
}

std::string TracingEzUsb::Name(int32_t handle) const {
  auto it = names_.find(handle);
  return it != names_.end() ? it->second : "handle-" + std::to_string(handle);
}

int32_t TracingEzUsb::Open(const std::string& device_name) {
  const int32_t h = inner_ != nullptr ? inner_->Open(device_name) : 0;
  if (h != 0) names_[h] = device_name;
  Write("open " + device_name + " " + std::to_string(h) + "\n");
  return h;
}

void TracingEzUsb::Close(int32_t handle) {
  if (inner_ != nullptr) inner_->Close(handle);
  if (handle == 0) return;
  Write("close " + Name(handle) + " " + std::to_string(handle) + "\n");
  names_.erase(handle);
}

bool TracingEzUsb::IoControl(int32_t handle, uint32_t code, const uint8_t* in, size_t in_len,
                             uint8_t* out, size_t out_len, uint32_t& returned) {
  // The input first: the pipe-table and descriptor requests pass one buffer both ways.
  std::string line = "ioctl " + Name(handle) + " ";
  AppendHex32(line, code, 8);
  line += " in ";
  if (in != nullptr) AppendHex(line, in, in_len);
  returned = 0;
  const bool ok =
      inner_ != nullptr && inner_->IoControl(handle, code, in, in_len, out, out_len, returned);
  line += " out ";
  const size_t shown =
      code == platform::ezusb::kBulkWrite ? out_len : std::min<size_t>(returned, out_len);
  if (out != nullptr) AppendHex(line, out, shown);
  line += ok ? " ok " : " fail ";
  line += std::to_string(returned);
  line += "\n";
  Write(line);
  return ok;
}

platform::EzUsbOpenError TracingEzUsb::LastOpenError() const {
  return inner_ != nullptr ? inner_->LastOpenError() : platform::EzUsbOpenError::kNoDevice;
}

void TracingEzUsb::Write(const std::string& line) {
  if (fd_ < 0) return;
  std::string stamped;
  const std::string* out = &line;
  if (clock_ != nullptr) {
    char buf[24];
    char* end = platform::PutMicroseconds(buf, clock_->MonotonicSeconds() - start_);
    stamped.assign(buf, end);
    stamped += line;
    out = &stamped;
  }
  ssize_t n;
  do {
    n = ::write(fd_, out->data(), out->size());
  } while (n < 0 && errno == EINTR);
}
