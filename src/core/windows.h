#pragma once

#include <string_view>
#include <vector>

namespace tk {
class Form;
}

namespace ui {
class mdiAnalyzer;
class frmMsg;
class frmData;
class frmFFT;
class frmPort;
class frmUSBselect;
class frmUSBdebug;
class frmLogSetup;
}  // namespace ui

// The program's windows. Each accessor creates its window on first reference and runs its
// Form_Load; a plot window the user closed is made anew at its next reference. The ui layer
// implements this; procedures reach the controls through the form declarations in src/ui/.
class Windows {
 public:
  virtual ~Windows() = default;
  virtual ui::mdiAnalyzer& mdiAnalyzer() = 0;
  virtual ui::frmMsg& frmMsg() = 0;
  virtual ui::frmData& frmData() = 0;
  virtual ui::frmFFT& frmFFT() = 0;
  virtual ui::frmPort& frmPort() = 0;
  virtual ui::frmUSBselect& frmUSBselect() = 0;
  virtual ui::frmUSBdebug& frmUSBdebug() = 0;
  virtual ui::frmLogSetup& frmLogSetup() = 0;
  // Whether the named window ("frmFFT") exists now, without creating it.
  virtual bool IsLoaded(std::string_view name) const = 0;
  // The windows that exist, in the order they were loaded.
  virtual std::vector<tk::Form*> LoadedForms() = 0;
};
