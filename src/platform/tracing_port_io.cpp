/*
 * Records port traffic by standing between a caller and the real port. TracingPortAccess hands out
 * the tracing object in place of the port it acquired; Out and Inp do the access first, then Line
 * formats it in a stack buffer and passes it to TraceFile in one piece. A file that failed to open
 * only silences the trace.
 */
#include "platform/tracing_port_io.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "platform/plain_files.h"

namespace platform {

namespace {

char* PutHex(char* at, uint32_t v, int digits) {
  // Fills from the right, lowest nibble first, so small values get leading zeros: 0x3c in 4 digits
  // is "003c".
  for (int i = digits - 1; i >= 0; --i) {
    at[i] = kTraceHexDigits[v & 0xF];
    v >>= 4;
  }
  return at + digits;
}

}  // namespace

TraceFile::TraceFile(const std::string& path) {
  const OpenedFile f = OpenRegularFile(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
  fd_ = f.fd;
  if (!f.ok()) open_failure_ = f.Reason();
}

TraceFile::~TraceFile() {
  if (fd_ >= 0) ::close(fd_);
}

void TraceFile::WriteLine(const char* data, size_t len) const {
  if (fd_ < 0) return;
  ssize_t n;
  do {
    n = ::write(fd_, data, len);
  } while (n < 0 && errno == EINTR);
}

char* PutMicroseconds(char* at, double seconds) {
  const double us = std::floor(seconds * 1e6);
  // NaN and negative times become 0. The cap keeps the cast in range and the number within 19
  // digits, which leaves room for the space; 0.0012345 s gives "1234 ".
  auto v = static_cast<uint64_t>(us > 0 ? std::min(us, 1e18) : 0);
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) *at++ = digits[--n];
  *at++ = ' ';
  return at;
}

TracingPortIo::TracingPortIo(const std::string& path, PortIo* inner) : file_(path), inner_(inner) {}

void TracingPortIo::Out(uint16_t port, uint8_t value) {
  if (inner_ != nullptr) inner_->Out(port, value);
  Line("out ", 4, port, value);
}

uint8_t TracingPortIo::Inp(uint16_t port) {
  const uint8_t value = inner_ != nullptr ? inner_->Inp(port) : 0xFF;
  Line("in ", 3, port, value);
  return value;
}

void TracingPortIo::Line(const char* verb, size_t verb_len, uint16_t port, uint8_t value) {
  if (!file_.is_open()) return;
  char buf[48];
  char* at = buf;
  if (clock_ != nullptr) at = PutMicroseconds(at, clock_->MonotonicSeconds() - start_);
  for (size_t i = 0; i < verb_len; ++i) *at++ = verb[i];
  at = PutHex(at, port, 4);
  *at++ = ' ';
  at = PutHex(at, value, 2);
  *at++ = '\n';
  file_.WriteLine(buf, static_cast<size_t>(at - buf));
}

PortIo* TracingPortAccess::Acquire(uint16_t base, PortAccessStatus& status) {
  PortIo* port = inner_.Acquire(base, status);
  // Also runs when the claim failed: the null then drops any port set before.
  trace_.set_inner(port);
  return port != nullptr ? &trace_ : nullptr;
}

void TracingPortAccess::Release() {
  // Detached first, so the trace holds no port while the inner access gives it up.
  trace_.set_inner(nullptr);
  inner_.Release();
}

}  // namespace platform
