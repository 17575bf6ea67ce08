#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/fake_clock.h"
#include "core/program.h"
#include "forms/windows.h"
#include "links/ezusb.h"
#include "links/link_fixture.h"
#include "links/port_access_fakes.h"
#include "platform/ezusb_driver.h"
#include "program_rig.h"
#include "sim/usb_card.h"
#include "sim/usb_card_driver.h"
#include "temp_working_dir.h"
#include "toolkit/headless.h"
#include "ui/frm_usb_debug.h"
#include "ui/frm_usb_select.h"
#include "ui/main_sequence.h"
#include "ui/mdi_analyzer.h"
#include "ui/program_windows.h"
#include "ui/sysinfo_fake.h"

namespace uiusb {

namespace fs = std::filesystem;
namespace ez = platform::ezusb;

// What hangs on the simulated card's SPI side: every word comes back inverted, and the channel
// and polarity of each are kept.
class InvertingTarget : public sim::UsbSpiTarget {
 public:
  uint16_t Transfer(int channel, uint16_t word, uint8_t /*static_bits*/, bool positive) override {
    channels.push_back(channel);
    polarities.push_back(positive);
    return static_cast<uint16_t>(~word);
  }
  std::vector<int> channels;
  std::vector<bool> polarities;
};

// A driver in front of another that keeps what the program asked of it: the device names
// opened, the request codes and the bytes of every bulk write. It may report another open error
// than the driver behind it.
class RecordingEzUsb : public platform::EzUsbDriver {
 public:
  platform::EzUsbDriver* inner = nullptr;
  std::optional<platform::EzUsbOpenError> open_error;
  std::vector<std::string> opens;
  std::vector<uint32_t> codes;
  std::vector<std::vector<uint8_t>> writes;

  int32_t Open(const std::string& device_name) override {
    opens.push_back(device_name);
    return inner->Open(device_name);
  }
  bool IoControl(int32_t handle, uint32_t code, const uint8_t* in, size_t in_len, uint8_t* out,
                 size_t out_len, uint32_t& returned) override {
    codes.push_back(code);
    if (code == ez::kBulkWrite) writes.emplace_back(out, out + out_len);
    return inner->IoControl(handle, code, in, in_len, out, out_len, returned);
  }
  void Close(int32_t handle) override { inner->Close(handle); }
  platform::EzUsbOpenError LastOpenError() const override {
    return open_error.value_or(inner->LastOpenError());
  }
  void Clear() {
    opens.clear();
    codes.clear();
    writes.clear();
  }
  int Count(uint32_t code) const {
    int n = 0;
    for (uint32_t c : codes) n += c == code ? 1 : 0;
    return n;
  }
};

// High-speed FIFO4 cards in the given slots and nowhere else.
inline sim::UsbCardConfig CardsAt(std::initializer_list<int> slots, bool high_speed = true) {
  sim::UsbCardConfig c;
  c.slots = {};
  for (int slot : slots)
    c.slots.at(static_cast<size_t>(slot)) = {true, sim::UsbCardKind::kFifo4, high_speed};
  return c;
}

inline const test::FakeSysInfo kLinux{"Linux", 0, 6.01f, 0};

// Settings files for the start: a model and a link.
inline std::string Settings(const std::string& device, int link) {
  std::string s = "Device = " + device + "\r\nInterface =  " + std::to_string(link) + " \r\n";
  if (link == 1) s += "Port Address =  888 \r\n";
  return s;
}

// The whole program on the headless toolkit, started in a fresh working directory, its adapter
// cards simulated behind a recording driver, its parallel port a fake.
class UsbWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    workdir_.emplace("ze_ui_usb");
    clock_.record = false;
    app_.on_modal = [this](tk::Form& f) {
      modals_.push_back(f.name());
      auto it = answers_.find(f.name());
      if (it != answers_.end() && it->second) it->second(f);
    };
  }
  void TearDown() override {
    p_.reset();
    workdir_.reset();
  }
  const std::filesystem::path& dir() const { return workdir_->path(); }

  // Starts the program with `settings` and the cards of `cards` (or the driver `driver`, when
  // given, instead of the simulated cards). The load step's messages go to `load_messages_`;
  // the records of the driver and of the modal showings start empty afterwards.
  Program& Start(const std::string& settings, const sim::UsbCardConfig& cards,
                 platform::EzUsbDriver* driver = nullptr) {
    std::ofstream("ZephrinEval.cfg", std::ios::binary) << settings;
    cards_ = std::make_unique<sim::SimEzUsb>(AdapterVendorId(), &target_, cards);
    usb_.inner = driver != nullptr ? driver : cards_.get();
    platform::Services os;
    os.clock = &clock_;
    os.sysinfo = &sysinfo_;
    os.port_access = &access_;
    os.ezusb = &usb_;
    os.registry = &registry_;
    os.processes = &processes_;
    os.program_folder = dir().string();
    test::StartProgram(p_, app_, os);
    load_messages_ = Messages();
    app_.messages.clear();
    usb_.Clear();
    modals_.clear();
    return *p_;
  }

  ui::mdiAnalyzer& w() { return ui::Handlers(forms::WindowsOf(*p_).mdiAnalyzer()); }
  ProgramState& s() { return p_->state; }
  sim::UsbCard& card(int slot) {
    sim::UsbCard* c = cards_->card(slot);
    EXPECT_NE(c, nullptr) << "no card in slot " << slot;
    return *c;
  }

  // What to do when the card selection dialog or the console comes up; without an answer the
  // headless toolkit closes it by its close box.
  void OnSelect(std::function<void(ui::frmUSBselect&)> answer) {
    answers_["frmUSBselect"] = [answer](tk::Form& f) { answer(static_cast<ui::frmUSBselect&>(f)); };
  }
  void OnConsole(std::function<void(ui::frmUSBdebug&)> answer) {
    answers_["frmUSBdebug"] = [answer](tk::Form& f) { answer(static_cast<ui::frmUSBdebug&>(f)); };
  }
  // Shows the console as the selection dialog's Debug button does, running `body` while it is up.
  void WithConsole(std::function<void(ui::frmUSBdebug&)> body) {
    OnConsole(std::move(body));
    forms::WindowsOf(*p_).frmUSBdebug().ShowModal();
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> v;
    for (const auto& m : app_.messages) v.push_back(m.text);
    return v;
  }

  tk::HeadlessApp app_;
  test::FakeClock clock_;
  test::FakeSysInfo sysinfo_ = kLinux;
  std::vector<test::Event> port_log_;
  test::RecordingPort port_{port_log_};
  test::FakePortAccess access_{port_};
  test::FakeRegistry registry_;
  test::FakeProcesses processes_;
  InvertingTarget target_;
  std::unique_ptr<sim::SimEzUsb> cards_;
  RecordingEzUsb usb_;
  std::unique_ptr<Program> p_;
  std::vector<std::string> load_messages_;
  std::vector<std::string> modals_;  // names of the forms shown modally, in order

 private:
  std::map<std::string, std::function<void(tk::Form&)>> answers_;
  std::optional<TempWorkingDir> workdir_;
};

}  // namespace uiusb
