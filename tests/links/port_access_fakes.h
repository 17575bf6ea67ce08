#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/port_access.h"
#include "platform/processes.h"
#include "platform/registry.h"

namespace test {

// Registry values in memory, keyed by (key path, value name).
class FakeRegistry : public platform::Registry {
 public:
  struct Value {
    uint32_t type;
    std::vector<uint8_t> data;
  };
  bool QueryValue(const std::string& key, const std::string& name, uint32_t& type,
                  std::vector<uint8_t>& data) override {
    ++queries;
    auto it = values.find({key, name});
    // A missing value leaves type and data as the caller had them.
    if (it == values.end()) return false;
    type = it->second.type;
    data = it->second.data;
    return true;
  }
  bool SetValue(const std::string& key, const std::string& name, uint32_t type,
                const std::vector<uint8_t>& data) override {
    writes.push_back({key, name});
    values[{key, name}] = {type, data};
    return true;
  }
  // Sets up a value without adding to `writes`, which therefore lists only what went through
  // SetValue. The bytes go lowest first: 10000 (0x2710) is stored as 10 27 00 00.
  void SetNumber(const std::string& key, const std::string& name, uint32_t v) {
    values[{key, name}] = {4,
                           {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                            static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)}};
  }

  std::map<std::pair<std::string, std::string>, Value> values;
  std::vector<std::pair<std::string, std::string>> writes;
  int queries = 0;
};

// Records each command line; `on_run` plays the child's part.
class FakeProcesses : public platform::Processes {
 public:
  int32_t RunAndWait(const std::string& command_line) override {
    commands.push_back(command_line);
    // Runs before the return, so the caller already sees the child's changes when the wait ends.
    if (on_run) on_run();
    return exit_code;
  }
  std::vector<std::string> commands;
  std::function<void()> on_run;
  int32_t exit_code = 0;
};

// A port access that succeeds or fails as told and counts what it was asked.
class FakePortAccess : public platform::PortAccess {
 public:
  explicit FakePortAccess(platform::PortIo& port) : port_(port) {}
  platform::PortIo* Acquire(uint16_t base, platform::PortAccessStatus& status) override {
    // Recorded before the outcome is decided, so failed claims are listed too.
    acquired.push_back(base);
    status = result;
    return result.failure == platform::PortAccessFailure::kNone ? &port_ : nullptr;
  }
  void Release() override { ++releases; }
  void GiveIo() override { ++giveio_calls; }

  platform::PortAccessStatus result;
  std::vector<uint16_t> acquired;
  int releases = 0;
  int giveio_calls = 0;

 private:
  // Not owned: the port must outlive this object, as Acquire hands out its address.
  platform::PortIo& port_;
};

}  // namespace test
