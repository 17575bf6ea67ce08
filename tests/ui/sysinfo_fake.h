/*
 * Stands in for the platform's system queries: each overridden method returns the public field the
 * constructor filled, so a test can change a field later and the next call reports it.
 */
#pragma once

#include <cstdint>
#include <string>

#include "platform/sysinfo.h"

namespace test {

// A SysInfo that reports what the test puts in it.
struct FakeSysInfo : platform::SysInfo {
  FakeSysInfo(std::string name_in, int32_t platform_in, float version_in, int32_t build_in)
      : name(std::move(name_in)), platform(platform_in), version(version_in), build(build_in) {}

  std::string SystemName() override { return name; }
  int32_t OSPlatform() override { return platform; }
  float OSVersion() override { return version; }
  int32_t OSBuild() override { return build; }

  std::string name;
  int32_t platform;
  float version;
  int32_t build;
};

}  // namespace test
