#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/ezusb_driver.h"
#include "sim/usb_card.h"

namespace sim {

// The EZ-USB driver of the simulated bench: four slots "Ezusb-0".."Ezusb-3", each empty or
// holding a UsbCard, answering the driver requests from the card (device descriptor, string
// descriptors, the pipe table from its endpoints, bulk transfers on its pipes).
class SimEzUsb final : public platform::EzUsbDriver {
 public:
  // `target` (not owned) is what every card's SPI side reaches; it may be null.
  SimEzUsb(uint16_t vendor_id, UsbSpiTarget* target);
  // The cards a configuration names, with its faults on the first of them.
  SimEzUsb(uint16_t vendor_id, UsbSpiTarget* target, const UsbCardConfig& config);
  ~SimEzUsb() override;

  // Bus timing: with a clock (not owned), every bulk write or read takes the time a card at its
  // speed needs on the bus (UsbCard::RequestSeconds) on that clock; without one (the default,
  // and the benchmarks' setting) the cards answer at once.
  void SetBusClock(platform::Clock* clock) { clock_ = clock; }

  // Plugs a new card into `slot` (0..3), replacing one that was there; returns it.
  UsbCard& Plug(int slot, UsbCardKind kind, bool high_speed = true);
  // Takes the card out at once; requests on its open handles fail from now on.
  void Unplug(int slot);
  // The card in `slot`, or null (also for a card that has left the bus).
  UsbCard* card(int slot);

  int32_t Open(const std::string& device_name) override;
  bool IoControl(int32_t handle, uint32_t code, const uint8_t* in, size_t in_len, uint8_t* out,
                 size_t out_len, uint32_t& returned) override;
  void Close(int32_t handle) override;
  platform::EzUsbOpenError LastOpenError() const override { return last_open_error_; }

  int open_handles() const { return static_cast<int>(handles_.size()); }
  int64_t requests() const { return requests_; }

 private:
  uint16_t vendor_id_;
  UsbSpiTarget* target_;
  platform::Clock* clock_ = nullptr;
  std::array<std::unique_ptr<UsbCard>, 4> slots_;
  std::vector<std::pair<int32_t, const UsbCard*>>::iterator FindHandle(int32_t handle);

  // The card each open handle was opened on. A handful at most, opened and closed per
  // request: a list whose room is kept, so a request allocates nothing.
  std::vector<std::pair<int32_t, const UsbCard*>> handles_;
  int32_t next_handle_ = 1;
  int64_t requests_ = 0;
  platform::EzUsbOpenError last_open_error_ = platform::EzUsbOpenError::kNone;
};

}  // namespace sim
