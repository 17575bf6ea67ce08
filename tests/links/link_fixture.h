#pragma once

#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/program.h"
#include "platform/clock.h"
#include "platform/port_io.h"
#include "toolkit/headless.h"

namespace test {

// One thing that happened on the port, the clock or the window system, in order.
struct Event {
  char kind;  // 'o' port write, 'i' port read, 's' Spin, 'u' timed wait (spins: its units), 'y'
              // yield
  uint16_t port = 0;
  uint8_t value = 0;
  int32_t spins = 0;
};

// A parallel port that records every access with its address and byte. Status reads take the
// scripted bytes in order, then `default_status`.
class RecordingPort : public platform::PortIo {
 public:
  explicit RecordingPort(std::vector<Event>& log) : log_(log) {}
  void Out(uint16_t port, uint8_t value) override { log_.push_back({'o', port, value}); }
  uint8_t Inp(uint16_t port) override {
    uint8_t v = default_status;
    if (!status.empty()) {
      v = status.front();
      status.pop_front();
    }
    log_.push_back({'i', port, v});
    return v;
  }

  std::deque<uint8_t> status;
  uint8_t default_status = 0xFF;

 private:
  std::vector<Event>& log_;
};

// A clock whose busy-wait loops go into the same log instead of spinning.
class RecordingClock : public platform::Clock {
 public:
  explicit RecordingClock(std::vector<Event>& log) : log_(log) {}
  float SecondsSinceMidnight() override { return static_cast<float>(now); }
  double MonotonicSeconds() override { return now; }
  void Spin(int32_t iterations) override {
    Event e{'s'};
    e.spins = iterations;
    log_.push_back(e);
  }
  void WaitUntil(double deadline) override {
    Event e{'u'};
    e.spins = static_cast<int32_t>(std::lround((deadline - now) * 1e5));
    log_.push_back(e);
    if (deadline > now) now = deadline;
  }
  double now = 100.0;

 private:
  std::vector<Event>& log_;
};

// Passes per 10 microseconds of the calibrated wait in these tests; any count but 40 keeps the
// shortest wait (40 passes) apart from the timed ones in the log.
inline constexpr int32_t kLoopsPer10us = 7;

// A program on the recording port at 0x378, parallel link, wait already calibrated.
struct LinkFixture {
  LinkFixture() : p(app, Services()) {
    p.state.LinkKind = Link::kParallel;
    p.state.PortAddress = 0x378;
    p.state.DelayCalibrated = true;
    p.state.DelayLoops = kLoopsPer10us;
    p.state.MinDelayMs = static_cast<float>(40.0 / kLoopsPer10us * 0.01);
    app.on_yield = [this] { log.push_back({'y'}); };
  }

  platform::Services Services() {
    platform::Services s;
    s.clock = &clock;
    s.port = &port;
    return s;
  }

  // The bytes written, in order.
  std::vector<int> Outs() const {
    std::vector<int> v;
    for (const Event& e : log) {
      if (e.kind == 'o') v.push_back(e.value);
    }
    return v;
  }

  // The log as one letter per event: o write, i read, w shortest wait (40 passes), L one
  // 10-microsecond unit of a timed wait, y yield.
  std::string Shape() const {
    std::string s;
    for (const Event& e : log) {
      if (e.kind == 's') {
        s += e.spins == 40 ? 'w' : '?';
      } else if (e.kind == 'u') {
        s += std::string(e.spins, 'L');
      } else {
        s += e.kind;
      }
    }
    return s;
  }

  std::vector<Event> log;
  RecordingPort port{log};
  RecordingClock clock{log};
  tk::HeadlessApp app;
  Program p;
};

inline std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace test
