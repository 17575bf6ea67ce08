#pragma once

#include <cstdint>

#include "forms/frm_data_design.h"

struct Program;

namespace ui {

// The time plot window's handlers, on its design.
class frmData final : public forms::frmDataDesign {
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

 private:
  void WireHandlers();
  // An X label's mouse position as plot x, and the end of a drag that zooms in time.
  float AxisToPlotX(const tk::Label& label, float x) const;
  void FinishZoomDrag(float to_x);

  Program& p_;
  // Set while Form_Resize runs: snapping to the minimum size resizes the window from within.
  bool in_resize_ = false;
  bool restack_on_restore_ = false;  // maximised since the last stacking
  // A left-button drag on the plot: where it started and the midscale then.
  bool panning_ = false;
  float pan_from_y_ = 0;
  int32_t pan_from_midscale_ = 0;
  // The cursor a left-button drag moves ('a', 'b', 'A', 'B'; 0 none), and the pair the arrow
  // keys step.
  char cursor_ = 0;
  char last_cursor_ = 'a';
  // A drag that zooms in time: where it started, in plot x.
  bool zooming_ = false;
  float zoom_from_x_ = 0;
  // Set while a wheel step or a drag replots: the replot yields, and a turn or a move that
  // arrives then waits for the next event (a drag's last position is taken at the release).
  bool mouse_replot_ = false;
};

// The window with its handlers: every frmData the program makes is this class.
inline frmData& Handlers(forms::frmDataDesign& w) { return static_cast<frmData&>(w); }

}  // namespace ui
