#pragma once

#include "core/program.h"
#include "toolkit/form.h"

namespace ui {

// The spectrum window, a child of the main window.
class frmFFT : public tk::Form {
 public:
  explicit frmFFT(Program& p) : tk::Form(p.app, "frmFFT", tk::FormKind::kMdiChild), p_(p) {
    SetCaption("FFT Output - Peak value");
  }

 private:
  [[maybe_unused]] Program& p_;
};

}  // namespace ui
