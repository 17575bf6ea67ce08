#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Values under HKEY_LOCAL_MACHINE. Types: 1 text (zero-terminated bytes), 4 32-bit number.
class Registry {
 public:
  virtual ~Registry() = default;
  // Type and data of a value; false when the key or the value cannot be read.
  virtual bool QueryValue(const std::string& key, const std::string& name, uint32_t& type,
                          std::vector<uint8_t>& data) = 0;
  // False when the key cannot be opened for setting values.
  virtual bool SetValue(const std::string& key, const std::string& name, uint32_t type,
                        const std::vector<uint8_t>& data) = 0;
};

}  // namespace platform
