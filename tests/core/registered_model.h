#pragma once

#include <string>
#include <utility>

#include "core/models.h"

namespace test {

// A gyro of the known kind with a sensitivity of its own, as a new chip of the family would be:
// `codes_per_dps` codes per degree/s around midscale, the auxiliary inputs as on the other gyros.
inline Model OwnGyro(std::string name = "QV7799", double codes_per_dps = 2.0475) {
  return Model{std::move(name),
               ModelKind::kGyro,
               {{0, "Gyro", "Dgr/S", 1.0 / codes_per_dps, 2048},
                {2, "Ain1", "Volts", 5.0 / 4095.0, 0},
                {3, "Ain2", "Volts", 5.0 / 4095.0, 0}},
               0xFFF,
               true,
               " Gyro"};
}

// A test's own model in the program's table for as long as this lives. Register it before the
// windows are made, so their Device menu has its item.
class RegisteredModel {
 public:
  explicit RegisteredModel(Model model) : name_(model.name) {
    registered_ = RegisterModel(std::move(model));
  }
  ~RegisteredModel() {
    if (registered_) UnregisterModel(name_);
  }
  RegisteredModel(const RegisteredModel&) = delete;
  RegisteredModel& operator=(const RegisteredModel&) = delete;

  bool registered() const { return registered_; }

 private:
  std::string name_;
  bool registered_ = false;
};

}  // namespace test
