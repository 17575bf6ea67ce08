#pragma once

#include <cstdint>

#include "toolkit/control.h"
#include "toolkit/form.h"
#include "toolkit/picture.h"

struct Program;

namespace ui {

// The time plot window, a child of the main window: the plot with its axis ticks and labels,
// the self-test phase labels and the statistics panel.
class frmData : public tk::Form {
 public:
  explicit frmData(Program& p);

  void Form_Load() override;
  void Form_Activate() override {}
  void Form_Resize() override;

  void pic1_MouseDown(int16_t button, int16_t shift, float x, float y);
  void lblTS_MouseDown(int16_t button, int16_t shift, float x, float y);
  void lblYscale_MouseDown(int16_t index, int16_t button, int16_t shift, float x, float y);
  // What the caption's tooltip offers: the plot's midscale to the last average.
  void lblShowAverage_MouseDown(int16_t button, int16_t shift, float x, float y);
  // Zoom and pan with the mouse: the wheel steps the Y scale about the pointer, a left-button
  // drag moves the midscale.
  void pic1_MouseWheel(int16_t steps, int16_t shift, float x, float y);
  void pic1_MouseMove(int16_t button, int16_t shift, float x, float y);
  void pic1_MouseUp(int16_t button, int16_t shift, float x, float y);

  tk::Picture pic1{*this, "pic1"};
  tk::ControlArray<tk::Line> LineY{*this, "LineY", 0, 8};           // Y ticks, 0 at the top
  tk::ControlArray<tk::Label> lblYscale{*this, "lblYscale", 0, 8};  // label k with tick 8 - k
  tk::ControlArray<tk::Line> LineX{*this, "LineX", 0, 4};           // X ticks at 0, 1/4 .. 1
  tk::ControlArray<tk::Label> lblPlotX{*this, "lblPlotX", 0, 4};
  tk::ControlArray<tk::Label> lblTest{*this, "lblTest", 0, 3};  // self-test phase names

  tk::Frame frameStats{*this, "frameStats"};
  tk::Label lblShowAverage{frameStats, "lblShowAverage"};
  tk::Label lblAverage{frameStats, "lblAverage"};
  tk::Label Label7{frameStats, "Label7"};
  tk::Label lblMin{frameStats, "lblMin"};
  tk::Label Label6{frameStats, "Label6"};
  tk::Label lblMax{frameStats, "lblMax"};
  tk::Label label5{frameStats, "label5"};
  tk::Label lblPkPk{frameStats, "lblPkPk"};
  tk::Label Label3{frameStats, "Label3"};
  tk::Label lblRMS{frameStats, "lblRMS"};
  tk::Label lblTS{frameStats, "lblTS"};
  tk::Label lblTsample{frameStats, "lblTsample"};
  tk::Label Label2{frameStats, "Label2"};
  tk::Label lblTemp{frameStats, "lblTemp"};

 private:
  void LayOut();
  void WireHandlers();

  Program& p_;
  // Set while Form_Resize runs: snapping to the minimum size resizes the window from within.
  bool in_resize_ = false;
  // A left-button drag on the plot: where it started and the midscale then.
  bool panning_ = false;
  float pan_from_y_ = 0;
  int32_t pan_from_midscale_ = 0;
  // Set while a wheel step or a drag replots: the replot yields, and a turn or a move that
  // arrives then waits for the next event (a drag's last position is taken at the release).
  bool mouse_replot_ = false;
};

}  // namespace ui
