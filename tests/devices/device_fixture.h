#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/fake_clock.h"
#include "core/program.h"
#include "core/startup.h"
#include "devices/devices.h"
#include "forms/windows.h"
#include "links/ezusb.h"
#include "links/usb_select.h"
#include "program_rig.h"
#include "sim/bench.h"
#include "sim/bench_fixture.h"
#include "sim/usb_bench_target.h"
#include "sim/usb_card_driver.h"
#include "toolkit/headless.h"
#include "ui/frm_data.h"
#include "ui/frm_fft.h"
#include "ui/mdi_analyzer.h"
#include "ui/program_windows.h"

namespace devtest {

// Bench inputs the read tests know the codes of: a steady 20 degrees/s, the default tilt, the
// default auxiliary voltages, no noise and no drift.
inline constexpr char kSteady[] = "rate_offset=20";

// The whole program on the headless toolkit over the simulated bench: the parallel port at
// 0x378 with the board of the selected model, and one adapter card in slot 0 whose SPI side
// reaches the same boards. Time is virtual: a busy-wait unit of 10 microseconds advances the
// clock by 10 microseconds, so the bench's signals run at their real frequencies.
class DeviceBench {
 public:
  // `before_load` may set the saved state the main window's load step then restores.
  explicit DeviceBench(std::string_view overrides = kSteady, double seconds_per_pass = 1e-7,
                       const std::function<void(ProgramState&)>& before_load = nullptr)
      : clock(seconds_per_pass),
        bench(clock, test::QuietConfig(overrides)),
        target(bench),
        usb(AdapterVendorId(), &target, sim::UsbCardConfig()),
        p(app, Services()) {
    clock.record = false;
    ProgramState& s = p.state;
    SetStartValues(s);
    SettlePlotSamples(s);
    s.DelayCalibrated = true;
    s.DelayLoops = 100;  // passes per 10 microseconds
    s.MinDelayMs = 0.004f;
    bench.SetModelSource([this] { return std::string_view(p.state.DeviceModel); });
    target.SetModelSource([this] { return std::string_view(p.state.DeviceModel); });
    if (before_load) before_load(s);
    test::AttachWindows(p);
    w().Show();  // the load step runs here
    app.messages.clear();
  }

  platform::Services Services() {
    platform::Services os;
    os.clock = &clock;
    os.port = &bench.port();
    os.ezusb = &usb;
    return os;
  }

  ui::mdiAnalyzer& w() { return ui::Handlers(forms::WindowsOf(p).mdiAnalyzer()); }
  ui::frmData& data() { return ui::Handlers(forms::WindowsOf(p).frmData()); }

  // The link as the Interface menu leaves it.
  void UseParallel() {
    p.state.LinkKind = Link::kParallel;
    p.state.PortAddress = 0x378;
    w().txtInterface.SetText("Parallel");
    w().txtPort.SetText("378");
  }
  void UseUsb() {
    UsbSelectAdapter(p);
    ASSERT_TRUE(p.state.UsbReady);
    p.state.LinkKind = Link::kUsb;
    w().txtInterface.SetText("USB");
    w().txtPort.SetText(p.state.CurrentUsbAdapter.DeviceName);
  }
  void UseLink(int link) {
    if (link == 1) {
      UseParallel();
    } else {
      UseUsb();
    }
  }

  // The device menu item of `model`, chosen by the user.
  void Choose(const std::string& model) {
    tk::Menu* item = tk::FindMenu(w().mnuDevice, "mnu" + model);
    ASSERT_NE(item, nullptr) << model;
    item->Click();
  }

  // `model` set up on the parallel port, then the link moved to `link`: the QV7720 reaches the
  // adapter only so, as from a settings file naming both.
  void Start(const std::string& model, int link) {
    UseParallel();
    Choose(model);
    if (link == 2) UseUsb();
  }

  // One sample of the selected input, as the runs read it.
  int32_t Read() { return ReadSample(p, p.state.InputSelect); }

  std::vector<std::string> Messages() const {
    std::vector<std::string> v;
    for (const auto& m : app.messages) v.push_back(m.text);
    return v;
  }

  test::FakeClock clock;
  sim::Bench bench;
  sim::BenchUsbTarget target;
  sim::SimEzUsb usb;
  tk::HeadlessApp app;
  Program p;
};

// The runs a continuous command has begun since the first, counted at its yields: the sample
// index falls back when the next run starts.
struct RunCounter {
  int runs = 0;
  int32_t last_index = 0;
  int Seen(int32_t index) {
    if (index < last_index) ++runs;
    last_index = index;
    return runs;
  }
};

}  // namespace devtest
