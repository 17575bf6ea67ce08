#pragma once

#include "core/program.h"
#include "toolkit/form.h"

namespace ui {

// The console that drives a USB SPI adapter card by hand.
class frmUSBdebug : public tk::Form {
 public:
  explicit frmUSBdebug(Program& p) : tk::Form(p.app, "frmUSBdebug", tk::FormKind::kDialog), p_(p) {
    SetCaption("USB SPI Card Setup");
  }

 private:
  [[maybe_unused]] Program& p_;
};

}  // namespace ui
