#pragma once

#include <cstdint>

#include "forms/frm_fft_design.h"

struct Program;

namespace ui {

// The spectrum window, a child of the main window: the spectrum plot with its axis ticks and
// labels, and the peak statistics. It sits under the time plot window.
class frmFFT final : public forms::frmFFTDesign {
 public:
  // The smallest height its relayout keeps, in twips.
  static constexpr float kSmallestHeight = 3000;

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

 private:
  Program& p_;
  bool resizing_ = false;      // a snap to the minimum size re-enters Form_Resize
  bool wheel_replot_ = false;  // a wheel step's redraw yields; turns meanwhile are dropped
  char cursor_ = 0;            // the cursor a left-button drag moves ('a', 'b', 'A', 'B')
  char last_cursor_ = 'a';     // the pair the arrow keys step
};

// The window with its handlers: every frmFFT the program makes is this class.
inline frmFFT& Handlers(forms::frmFFTDesign& w) { return static_cast<frmFFT&>(w); }

}  // namespace ui
