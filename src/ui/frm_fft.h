#pragma once

#include <cstdint>

#include "toolkit/control.h"
#include "toolkit/form.h"
#include "toolkit/picture.h"

struct Program;

namespace ui {

// The spectrum window, a child of the main window: the spectrum plot with its axis ticks and
// labels, and the peak statistics. It sits under the time plot window.
class frmFFT : public tk::Form {
 public:
  explicit frmFFT(Program& p);

  void Form_Load() override;
  void Form_Activate() override {}
  void Form_Resize() override;
  void Form_Unload(int16_t& cancel) override;

  void pic1_MouseDown(int16_t button, int16_t shift, float x, float y);
  // The wheel steps the X range; with Shift, the Y scale.
  void pic1_MouseWheel(int16_t steps, int16_t shift, float x, float y);
  void lblPlotX_MouseDown(int16_t index, int16_t button, int16_t shift, float x, float y);
  void lblYscale_MouseDown(int16_t index, int16_t button, int16_t shift, float x, float y);

  tk::Picture pic1{*this, "pic1"};
  tk::ControlArray<tk::Line> LineY{*this, "LineY", 0, 8};           // Y ticks, 0 at the top
  tk::ControlArray<tk::Label> lblYscale{*this, "lblYscale", 0, 8};  // label k with tick 8 - k
  tk::ControlArray<tk::Line> LineX{*this, "LineX", 0, 4};           // X ticks at 0, 1/4 .. 1
  tk::ControlArray<tk::Label> lblPlotX{*this, "lblPlotX", 0, 4};    // frequencies in Hz
  tk::Label lblTS{*this, "lblTS"};                                  // X axis title

  tk::Frame frameFreqStats{*this, "frameFreqStats"};
  tk::Label Label3{frameFreqStats, "Label3"};
  tk::Label lblFs{frameFreqStats, "lblFs"};
  tk::Label Label2{frameFreqStats, "Label2"};
  tk::Label lblTemp{frameFreqStats, "lblTemp"};
  tk::Label Label5{frameFreqStats, "Label5"};
  tk::Label lblFftMax{frameFreqStats, "lblFftMax"};
  tk::Label Label7{frameFreqStats, "Label7"};
  tk::Label lblFftMaxFreq{frameFreqStats, "lblFftMaxFreq"};

 private:
  void LayOut();

  Program& p_;
  bool resizing_ = false;      // a snap to the minimum size re-enters Form_Resize
  bool wheel_replot_ = false;  // a wheel step's redraw yields; turns meanwhile are dropped
};

}  // namespace ui
