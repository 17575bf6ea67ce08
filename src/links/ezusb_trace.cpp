/*
 * Stands between the program and a real driver, passing each call on and writing a text line about
 * it with its result. Open records the handle's device name, later lines use it, and Close drops
 * it. The line buffers are members reused from call to call, so a line has to be written before
 * the next is begun.
 */
#include "links/ezusb_trace.h"

#include <algorithm>
#include <charconv>

#include "platform/tracing_port_io.h"

namespace {

void AppendHex(std::string& s, const uint8_t* data, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    s.push_back(platform::kTraceHexDigits[data[i] >> 4]);
    s.push_back(platform::kTraceHexDigits[data[i] & 0xF]);
  }
}

void AppendDecimal(std::string& s, int64_t v) {
  // The longest 64-bit value takes 20 characters with its sign, so the conversion always fits.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  s.append(buf, r.ptr);
}

// Pads with zeros to `digits`, at most 8: 0x222051 with 8 gives 00222051.
void AppendHex32(std::string& s, uint32_t v, int digits) {
  for (int i = digits - 1; i >= 0; --i) {
    s.push_back(platform::kTraceHexDigits[(v >> (4 * i)) & 0xF]);
  }
}

}  // namespace

TracingEzUsb::TracingEzUsb(const std::string& path, platform::EzUsbDriver* inner)
    : file_(path), inner_(inner) {
  // Room for the longest line and a few handles, so tracing a request allocates nothing.
  line_.reserve(512);
  stamped_.reserve(512);
  names_.reserve(8);
}

void TracingEzUsb::AppendName(std::string& s, int32_t handle) const {
  auto it = FindName(handle);
  if (it != names_.end()) {
    s += it->second;
  } else {
    // Covers a handle that this object did not open or has already closed.
    s += "handle-";
    AppendDecimal(s, handle);
  }
}

std::vector<std::pair<int32_t, std::string>>::const_iterator TracingEzUsb::FindName(
    int32_t handle) const {
  return std::find_if(names_.begin(), names_.end(),
                      [handle](const auto& n) { return n.first == handle; });
}

int32_t TracingEzUsb::Open(const std::string& device_name) {
  const int32_t h = inner_ != nullptr ? inner_->Open(device_name) : 0;
  // Only a real handle gets a name; a failed open is still traced, with 0.
  if (h != 0) names_.emplace_back(h, device_name);
  line_ = "open ";
  line_ += device_name;
  line_ += ' ';
  AppendDecimal(line_, h);
  line_ += '\n';
  Write(line_);
  return h;
}

void TracingEzUsb::Close(int32_t handle) {
  if (inner_ != nullptr) inner_->Close(handle);
  // Closing handle 0 reaches the inner driver but leaves no line.
  if (handle == 0) return;
  line_ = "close ";
  AppendName(line_, handle);
  line_ += ' ';
  AppendDecimal(line_, handle);
  line_ += '\n';
  Write(line_);
  auto it = FindName(handle);
  // Dropped only after the line that needs it, and dropped at all because a driver may give the
  // same handle number to another device later.
  if (it != names_.end()) names_.erase(it);
}

bool TracingEzUsb::IoControl(int32_t handle, uint32_t code, const uint8_t* in, size_t in_len,
                             uint8_t* out, size_t out_len, uint32_t& returned) {
  // The input first: the pipe-table and descriptor requests pass one buffer both ways.
  line_ = "ioctl ";
  AppendName(line_, handle);
  line_ += ' ';
  AppendHex32(line_, code, 8);
  line_ += " in ";
  if (in != nullptr) AppendHex(line_, in, in_len);
  // With no inner driver nothing else sets it, and the line then ends in "fail 0".
  returned = 0;
  const bool ok =
      inner_ != nullptr && inner_->IoControl(handle, code, in, in_len, out, out_len, returned);
  line_ += " out ";
  // A bulk write's data is in the output buffer, so all of it is shown whatever the count. For
  // other requests the limit keeps the dump inside the buffer, while the decimal count stays as
  // the driver gave it.
  const size_t shown =
      code == platform::ezusb::kBulkWrite ? out_len : std::min<size_t>(returned, out_len);
  if (out != nullptr) AppendHex(line_, out, shown);
  line_ += ok ? " ok " : " fail ";
  AppendDecimal(line_, returned);
  line_ += '\n';
  Write(line_);
  return ok;
}

platform::EzUsbOpenError TracingEzUsb::LastOpenError() const {
  return inner_ != nullptr ? inner_->LastOpenError() : platform::EzUsbOpenError::kNoDevice;
}

void TracingEzUsb::Write(const std::string& line) {
  // Without a file the calls are still passed on, just not recorded.
  if (!file_.is_open()) return;
  const std::string* out = &line;
  if (clock_ != nullptr) {
    char buf[24];
    char* end = platform::PutMicroseconds(buf, clock_->MonotonicSeconds() - start_);
    // Stamp and text are joined first so that both go out in a single write.
    stamped_.assign(buf, end);
    stamped_ += line;
    out = &stamped_;
  }
  file_.WriteLine(out->data(), out->size());
}
