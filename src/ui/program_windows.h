#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "forms/windows.h"
#include "ui/frm_data.h"
#include "ui/frm_fft.h"
#include "ui/frm_file.h"
#include "ui/frm_log_setup.h"
#include "ui/frm_msg.h"
#include "ui/frm_noise.h"
#include "ui/frm_port.h"
#include "ui/frm_record.h"
#include "ui/frm_usb_debug.h"
#include "ui/frm_usb_select.h"
#include "ui/mdi_analyzer.h"

struct Program;

namespace ui {

// The program's windows, each made on its first reference: constructed, then loaded (its
// Form_Load runs); each accessor gives the window with its handlers. A window that unloads is
// dropped, so the next reference makes it anew.
class ProgramWindows : public forms::Windows {
 public:
  explicit ProgramWindows(Program& p);  // does not take ownership
  ~ProgramWindows() override;

  ui::mdiAnalyzer& mdiAnalyzer() override;
  tk::Form* ConstructMainWindow() override;
  ui::frmMsg& frmMsg() override;
  ui::frmData& frmData() override;
  ui::frmFFT& frmFFT() override;
  ui::frmPort& frmPort() override;
  ui::frmUSBselect& frmUSBselect() override;
  ui::frmUSBdebug& frmUSBdebug() override;
  ui::frmLogSetup& frmLogSetup() override;
  ui::frmFile& frmFile() override;
  ui::frmRecord& frmRecord() override;
  ui::frmDensity& frmDensity() override;
  ui::frmAllan& frmAllan() override;
  bool IsLoaded(std::string_view name) const override;
  std::vector<tk::Form*> LoadedForms() override;

 private:
  template <class F>
  F& Get(std::unique_ptr<F>& slot, bool* closed = nullptr);
  template <class F>
  F& Construct(std::unique_ptr<F>& slot);
  // Moves an unloaded window out of its slot and the load order.
  void Drop(tk::Form& form);

  Program& p_;
  std::unique_ptr<ui::mdiAnalyzer> mdi_analyzer_;
  std::unique_ptr<ui::frmMsg> frm_msg_;
  std::unique_ptr<ui::frmData> frm_data_;
  std::unique_ptr<ui::frmFFT> frm_fft_;
  std::unique_ptr<ui::frmPort> frm_port_;
  std::unique_ptr<ui::frmUSBselect> frm_usb_select_;
  std::unique_ptr<ui::frmUSBdebug> frm_usb_debug_;
  std::unique_ptr<ui::frmLogSetup> frm_log_setup_;
  std::unique_ptr<ui::frmFile> frm_file_;
  std::unique_ptr<ui::frmRecord> frm_record_;
  std::unique_ptr<ui::frmDensity> frm_density_;
  std::unique_ptr<ui::frmAllan> frm_allan_;
  std::vector<tk::Form*> load_order_;
  // Constructed by ConstructMainWindow and not loaded yet.
  bool main_constructed_ = false;
  // A plot window that was unloaded while the main window stood: made anew, it is shown again.
  bool data_closed_ = false;
  bool fft_closed_ = false;
  // Unloaded windows wait here: the unload may have come from one of their own handlers, which
  // is still running. Only the newest is kept when another window is made; the rest go then.
  std::vector<std::unique_ptr<tk::Form>> graveyard_;
};

}  // namespace ui
