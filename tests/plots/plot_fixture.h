#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "analysis/statistics.h"
#include "core/fake_clock.h"
#include "core/program.h"
#include "core/startup.h"
#include "devices/time_plot_sink.h"
#include "forms/windows.h"
#include "plots/time_plot.h"
#include "toolkit/headless.h"
#include "toolkit/picture.h"
#include "ui/frm_data.h"
#include "ui/mdi_analyzer.h"

namespace test {

// The two windows the time plot draws on, without the rest of the program: the main window is
// made but never loaded (its load step would set up links and devices), the time plot window is
// made and loaded on first reference as the program does it. Other windows are not there.
class PlotWindows : public forms::Windows {
 public:
  explicit PlotWindows(Program& p) : p_(p), main_(std::make_unique<ui::mdiAnalyzer>(p)) {}

  ui::mdiAnalyzer& mdiAnalyzer() override { return *main_; }
  ui::frmData& frmData() override {
    if (!data_) {
      ++data_made;
      data_ = std::make_unique<ui::frmData>(p_);
      data_->Load();
    }
    return *data_;
  }
  forms::frmMsgDesign& frmMsg() override { throw std::logic_error("no frmMsg here"); }
  forms::frmFFTDesign& frmFFT() override { throw std::logic_error("no frmFFT here"); }
  forms::frmPortDesign& frmPort() override { throw std::logic_error("no frmPort here"); }
  forms::frmUSBselectDesign& frmUSBselect() override {
    throw std::logic_error("no frmUSBselect here");
  }
  forms::frmUSBdebugDesign& frmUSBdebug() override {
    throw std::logic_error("no frmUSBdebug here");
  }
  forms::frmFileDesign& frmFile() override { throw std::logic_error("no frmFile here"); }
  forms::frmDensityDesign& frmDensity() override { throw std::logic_error("no frmDensity here"); }
  forms::frmAllanDesign& frmAllan() override { throw std::logic_error("no frmAllan here"); }
  forms::frmLogSetupDesign& frmLogSetup() override {
    throw std::logic_error("no frmLogSetup here");
  }
  forms::frmRecordDesign& frmRecord() override { throw std::logic_error("no frmRecord here"); }
  bool IsLoaded(std::string_view name) const override {
    return name == "mdiAnalyzer" || (name == "frmData" && data_ != nullptr);
  }
  std::vector<tk::Form*> LoadedForms() override {
    std::vector<tk::Form*> forms{main_.get()};
    if (data_) forms.push_back(data_.get());
    return forms;
  }

  int data_made = 0;

 private:
  Program& p_;
  std::unique_ptr<ui::mdiAnalyzer> main_;
  std::unique_ptr<ui::frmData> data_;
};

// A program with its start values on the headless toolkit, the main window at a usual size and,
// after Open(), the time plot window loaded and shown (so its resize has laid it out).
class PlotTest : public testing::Test {
 protected:
  PlotTest() {
    platform::Services os;
    os.clock = &clock_;
    p_ = std::make_unique<Program>(app_, os);
    SetStartValues(p_->state);
    SettlePlotSamples(p_->state);
    auto windows = std::make_unique<PlotWindows>(*p_);
    windows_ = windows.get();
    p_->windows = std::move(windows);
    main().Move(50, 50, kMainWidth, kMainHeight);
  }

  // Loads and shows frmData as the main window's load step does, then sets the Y axis up.
  ui::frmData& Open() {
    ui::frmData& f = data();
    f.Show();
    SetupTimeYAxis(*p_);
    return f;
  }

  ui::mdiAnalyzer& main() { return ui::Handlers(forms::WindowsOf(*p_).mdiAnalyzer()); }
  ui::frmData& data() { return ui::Handlers(forms::WindowsOf(*p_).frmData()); }
  tk::Picture& pic() { return data().pic1; }
  ProgramState& state() { return p_->state; }
  float W() { return pic().scale_width(); }
  float H() { return pic().scale_height(); }

  // Channel 1 converts codes to units; the plot follows it.
  void UseChannel(float scale, int32_t offset, int16_t input = 1) {
    state().InputSelect = input;
    state().ChannelTable[static_cast<size_t>(input)].scale = scale;
    state().ChannelTable[static_cast<size_t>(input)].offset = offset;
  }

  // Plots a new trace of `codes` from the left edge, as a sweep does.
  void PlotTrace(const std::vector<int32_t>& codes) {
    state().PlotX = 0;
    for (int32_t c : codes) {
      int32_t code = c;
      PlotSample(*p_, code);
    }
  }

  // Trace segments: the solid lines drawn since the last clear.
  std::vector<tk::DrawOp> Segments() {
    std::vector<tk::DrawOp> out;
    for (const tk::DrawOp& op : pic().ops()) {
      if (op.kind == tk::DrawOp::Kind::kLine && op.style == tk::DrawStyle::kSolid) {
        out.push_back(op);
      }
    }
    return out;
  }

  static constexpr float kMainWidth = 24000;
  static constexpr float kMainHeight = 14000;

  tk::HeadlessApp app_;
  FakeClock clock_;
  std::unique_ptr<Program> p_;
  PlotWindows* windows_ = nullptr;
};

}  // namespace test
