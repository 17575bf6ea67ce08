#pragma once

#include "core/program.h"
#include "toolkit/form.h"

namespace ui {

// The dialog that picks one of the attached USB SPI adapter cards.
class frmUSBselect : public tk::Form {
 public:
  explicit frmUSBselect(Program& p)
      : tk::Form(p.app, "frmUSBselect", tk::FormKind::kDialog), p_(p) {
    SetCaption("USB SPI Card Selection");
  }

 private:
  [[maybe_unused]] Program& p_;
};

}  // namespace ui
