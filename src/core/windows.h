#pragma once

#include <string_view>
#include <vector>

namespace tk {
class Form;
}

namespace forms {
class mdiAnalyzer;
class frmMsg;
class frmData;
class frmFFT;
class frmPort;
class frmUSBselect;
class frmUSBdebug;
class frmLogSetup;
}  // namespace forms

// The program's windows. Each accessor creates its window on first reference and runs its
// Form_Load; a plot window the user closed is made anew at its next reference. The ui layer
// implements this with the windows' handlers; procedures see the windows' designs (src/forms/)
// and reach their controls through them.
class Windows {
 public:
  virtual ~Windows() = default;
  virtual forms::mdiAnalyzer& mdiAnalyzer() = 0;
  virtual forms::frmMsg& frmMsg() = 0;
  virtual forms::frmData& frmData() = 0;
  virtual forms::frmFFT& frmFFT() = 0;
  virtual forms::frmPort& frmPort() = 0;
  virtual forms::frmUSBselect& frmUSBselect() = 0;
  virtual forms::frmUSBdebug& frmUSBdebug() = 0;
  virtual forms::frmLogSetup& frmLogSetup() = 0;
  // Whether the named window ("frmFFT") exists now, without creating it.
  virtual bool IsLoaded(std::string_view name) const = 0;
  // The windows that exist, in the order they were loaded.
  virtual std::vector<tk::Form*> LoadedForms() = 0;
};
