#pragma once

#include "core/program.h"
#include "toolkit/form.h"

namespace ui {

// The dialog that chooses what a log run records.
class frmLogSetup : public tk::Form {
 public:
  explicit frmLogSetup(Program& p) : tk::Form(p.app, "frmLogSetup", tk::FormKind::kDialog), p_(p) {
    SetCaption("Datalog Setup");
  }

 private:
  [[maybe_unused]] Program& p_;
};

}  // namespace ui
