#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/usb_card.h"

typedef struct _UMockdevTestbed UMockdevTestbed;
typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlData UMockdevIoctlData;

namespace usbtest {

// Serves simulated adapter cards to the real libusb through a umockdev testbed: each card is a
// USB device on bus 1 (sysfs attributes and descriptors, a /dev/bus/usb node) whose usbfs
// requests are answered from the card: capabilities, claim and release, control transfers for
// descriptors, bulk URBs on its endpoints, and reaping. Every URB completes at once, so nothing
// waits on a timeout. The process must run under umockdev-wrapper.
//
// The requests arrive on the testbed's worker thread; the cards are only touched under the
// server's lock, which the test takes through WithCard.
class UmockdevCardServer {
 public:
  struct Counts {
    int claims = 0;   // claim and disconnect-claim requests
    int control = 0;  // control URBs (descriptor requests)
    int bulk = 0;     // bulk URBs
    int reaps = 0;    // reap requests, answered or not
    int refused = 0;  // requests answered ENODEV because the card is off the bus
  };

  UmockdevCardServer();
  ~UmockdevCardServer();
  UmockdevCardServer(const UmockdevCardServer&) = delete;
  UmockdevCardServer& operator=(const UmockdevCardServer&) = delete;

  // Adds a device on bus 1 at hub port `port` (1..9), device address port + 1. `target` (not
  // owned) is the card's SPI side.
  void AddCard(int port, sim::UsbCardKind kind, uint16_t vendor_id, bool high_speed,
               sim::UsbSpiTarget* target);
  // The card at `port` leaves the bus: every request on it fails with ENODEV from now on.
  void Unplug(int port);
  // A fresh card of the same kind in the same place (the device node stays).
  void Replug(int port);
  void WithCard(int port, const std::function<void(sim::UsbCard&)>& f);
  Counts counts(int port);
  // The claim requests on `port` fail with this errno (0: they succeed).
  void SetClaimError(int port, int error);
  // The device node of `port` in the testbed's file tree.
  std::string NodePath(int port);

  struct Device;

 private:
  Device* Find(int port);

  UMockdevTestbed* testbed_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Device>> devices_;
};

}  // namespace usbtest
