#pragma once

#include "core/program.h"
#include "toolkit/form.h"

namespace ui {

// The dialog that takes the parallel port's address.
class frmPort : public tk::Form {
 public:
  explicit frmPort(Program& p) : tk::Form(p.app, "frmPort", tk::FormKind::kDialog), p_(p) {
    SetCaption("Parallel Port Setup");
  }

 private:
  [[maybe_unused]] Program& p_;
};

}  // namespace ui
