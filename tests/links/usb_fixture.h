/*
 * Gives USB tests a Program wired to a scripted driver and a headless application that collects
 * its messages.
 */
#pragma once

#include <gtest/gtest.h>

#include "core/program.h"
#include "links/ezusb.h"
#include "links/scripted_ezusb.h"
#include "toolkit/headless.h"

namespace usbtest {

inline platform::Services WithDriver(platform::EzUsbDriver* driver) {
  platform::Services s;
  s.ezusb = driver;
  return s;
}

// A program whose only service is the scripted driver.
class UsbLinkTest : public ::testing::Test {
 public:
  FakeCard& AddCard(const std::string& device, uint16_t product = kProductFifo4) {
    FakeCard& c = usb_.AddCard(device, product);
    // Replaces the fake card's default vendor with the one the program looks for.
    c.vendor = AdapterVendorId();
    return c;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> v;
    for (const auto& m : app_.messages) v.push_back(m.text);
    return v;
  }

 protected:
  tk::HeadlessApp app_;
  ScriptedEzUsb usb_;
  // Declared last because its initializer uses app_ and usb_; it is also destroyed before them.
  Program p_{app_, WithDriver(&usb_)};
};

}  // namespace usbtest
