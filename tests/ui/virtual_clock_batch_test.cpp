// The batch mode in-process on the bench's virtual clock, wired as main.cpp wires
// --simulate=clock=virtual: the sample period is the read delay plus the bus's modelled time of
// one read, and a tone on the bench shows at its own frequency in the spectrum.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/program.h"
#include "links/ezusb.h"
#include "sim/bench.h"
#include "sim/bench_config.h"
#include "sim/bus_model.h"
#include "sim/usb_bench_target.h"
#include "sim/usb_card.h"
#include "sim/usb_card_driver.h"
#include "sim/virtual_clock.h"
#include "temp_working_dir.h"
#include "toolkit/headless.h"
#include "ui/batch.h"
#include "ui/batch_fixture.h"
#include "ui/batch_options.h"
#include "ui/program_windows.h"
#include "ui/sysinfo_fake.h"

namespace batchtest {
namespace {

sim::BenchConfig Bench(std::string_view text) {
  sim::BenchConfig c;
  std::string error;
  EXPECT_TRUE(sim::ParseBenchConfig(text, c, error)) << error;
  EXPECT_TRUE(c.virtual_clock);
  EXPECT_TRUE(c.bus_timing);
  return c;
}

// The program on the bench's virtual clock: the program's waits, the port's bus and the cards'
// bus all on it, bus timing on.
class VirtualBox {
 public:
  explicit VirtualBox(std::string_view bench, std::string_view cards = {})
      : clock_(3600.0),
        bench_(clock_, Bench(bench)),
        port_access_(bench_),
        target_(bench_),
        usb_(AdapterVendorId(), &target_, Cards(cards)),
        p(app_, Services()) {
    usb_.SetBusClock(&clock_);
    auto source = [this] { return std::string_view(p.state.DeviceModel); };
    bench_.SetModelSource(source);
    target_.SetModelSource(source);
    p.windows = std::make_unique<ui::ProgramWindows>(p);
  }

  // The one JSON line of `zephrin-eval --batch ARGS... --json` in this box.
  std::map<std::string, std::string> Batch(std::vector<std::string> args) {
    args.push_back("--json");
    ui::BatchOptions o;
    std::string error;
    EXPECT_TRUE(ui::ParseBatchOptions(args, o, error)) << error;
    ui::BatchStreams io{out_, err_};
    EXPECT_EQ(ui::RunBatch(p, app_, o, io), 0) << err_.str();
    const std::vector<std::string> lines = Lines(out_.str());
    EXPECT_EQ(lines.size(), 1u) << out_.str();
    return lines.empty() ? std::map<std::string, std::string>() : JsonMembers(lines[0]);
  }

 private:
  platform::Services Services() {
    platform::Services os;
    os.clock = &clock_;
    os.sysinfo = &sysinfo_;
    os.port_access = &port_access_;
    os.ezusb = &usb_;
    return os;
  }

  sim::VirtualClock clock_;
  tk::HeadlessApp app_;
  std::ostringstream out_;
  std::ostringstream err_;
  sim::Bench bench_;
  sim::SimPortAccess port_access_;
  sim::BenchUsbTarget target_;
  sim::SimEzUsb usb_;
  test::FakeSysInfo sysinfo_{"Linux", 0, 6.01f, 0};

 public:
  Program p;
};

// One step of a 32-bit float at `v`: what the reported period can resolve.
float FloatStep(float v) { return std::nextafter(v, std::numeric_limits<float>::infinity()) - v; }

std::string Text(double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

constexpr double kReadDelayS = 10e-3;

struct PeriodCase {
  const char* name;
  const char* interface;
  const char* cards;
  double read_s;  // the modelled time of one sample read
};
void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.name; }

class VirtualClockPeriod : public testing::TestWithParam<PeriodCase> {
 protected:
  TempWorkingDir dir_{"ze_vclock"};
};

// 4096 samples with a read delay of 10 ms: 41 s of capture on the bus, the period 10 ms plus
// the read to the float's last step. A port access, a card request or a piece of a wait left
// out, or timed on the wall clock, is far more than that step.
TEST_P(VirtualClockPeriod, IsTheReadDelayPlusTheModelledRead) {
  const PeriodCase& c = GetParam();
  VirtualBox box("clock=virtual", c.cards);
  std::map<std::string, std::string> j =
      box.Batch({"--device", "QV7730", "--interface", c.interface, "--samples", "4096",
                 "--read-delay", "10", "--plot"});
  ASSERT_EQ(j["samples"], "4096");
  EXPECT_EQ(j["completed"], "true");
  const float expected = static_cast<float>(kReadDelayS + c.read_s);
  EXPECT_NEAR(std::stof(j["sample_period_s"]), expected, FloatStep(expected));
  EXPECT_NEAR(box.p.state.SampleRateHz, 1.0f / expected, FloatStep(1.0f / expected));
}

INSTANTIATE_TEST_SUITE_P(
    Links, VirtualClockPeriod,
    testing::Values(PeriodCase{"Parallel", "parallel", "", simtest::kGyroFrameS},
                    PeriodCase{"UsbHighSpeed", "usb", "",
                               simtest::kUsbTransferRequests* simtest::kHighSpeedRequestS},
                    PeriodCase{"UsbFullSpeed", "usb", "usb_speed=full",
                               simtest::kUsbTransferRequests* simtest::kFullSpeedRequestS}),
    [](const testing::TestParamInfo<PeriodCase>& info) { return info.param.name; });

// A rate sine tuned to bin 300 of a 4096-point spectrum at the modelled sample rate: the bench's
// time and the program's agree to the sample, so the whole amplitude lands in that one bin. Half
// a bin off, the tone spreads over two and the peak falls to about 64 %.
struct ToneCase {
  double bin;
  float min_peak;
  float max_peak;
};
void PrintTo(const ToneCase& c, std::ostream* os) { *os << "bin " << c.bin; }

class VirtualClockSpectrum : public testing::TestWithParam<ToneCase> {
 protected:
  TempWorkingDir dir_{"ze_vclock"};
};

TEST_P(VirtualClockSpectrum, ToneShowsAtItsFrequency) {
  constexpr int kPoints = 4096;
  const double rate = 1.0 / (kReadDelayS + simtest::kGyroFrameS);
  const double hz = GetParam().bin * rate / kPoints;
  VirtualBox box("clock=virtual,noise=0,rate_amp=30,rate_hz=" + Text(hz));
  std::map<std::string, std::string> j =
      box.Batch({"--device", "QV7730", "--interface", "parallel", "--samples", "4096",
                 "--read-delay", "10", "--spectrum"});
  const float bin_hz = static_cast<float>(rate / kPoints);
  EXPECT_NEAR(std::stof(j["peak_hz"]), std::floor(GetParam().bin) * bin_hz, 1e-3f * bin_hz)
      << "tone at " << hz << " Hz";
  EXPECT_GT(std::stof(j["peak"]), GetParam().min_peak);
  EXPECT_LT(std::stof(j["peak"]), GetParam().max_peak);
}

INSTANTIATE_TEST_SUITE_P(Bins, VirtualClockSpectrum,
                         testing::Values(ToneCase{300.0, 29.9f, 30.1f},
                                         ToneCase{300.5, 0.6f * 30, 0.7f * 30}),
                         [](const testing::TestParamInfo<ToneCase>& info) {
                           return info.param.bin == 300.0 ? "OnABin" : "HalfwayBetweenTwo";
                         });

}  // namespace
}  // namespace batchtest
