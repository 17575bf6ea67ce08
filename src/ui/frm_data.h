#pragma once

#include "toolkit/form.h"

struct Program;

namespace ui {

// The time plot window, a child of the main window.
class frmData : public tk::Form {
 public:
  explicit frmData(Program& p);

 private:
  Program& p_;
};

}  // namespace ui
