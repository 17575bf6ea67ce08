#pragma once

#include <string>

#include "forms/frm_axis_ranges_design.h"

struct Program;

namespace ui {

// The axis ranges dialog: a plot's X and Y ranges typed, or Fit for the whole of both. Made for
// one question and unloaded after it; the close box and Escape are Cancel.
class frmAxisRanges final : public forms::frmAxisRangesDesign {
 public:
  enum class Answer { kCancel, kOk, kFit };

  explicit frmAxisRanges(tk::App& app);

  void Form_QueryUnload(int16_t& cancel, int16_t unload_mode) override;
  bool Form_Escape() override;

  Answer answer() const { return answer_; }

 private:
  Answer answer_ = Answer::kCancel;
};

// Time plot: X in samples (the zoom), Y in the selected input's units.
void AskTimeRanges(Program& p);
// Spectrum: X in Hz, Y in units of amplitude or in dB as the plot shows.
void AskSpectrumRanges(Program& p);

}  // namespace ui
