#include "ui/program_windows.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "core/program.h"

namespace ui {

ProgramWindows::ProgramWindows(Program& p) : p_(p) {}

// Members go in reverse order: the graveyard, then the dialogs and plot windows, the main window
// last.
ProgramWindows::~ProgramWindows() = default;

template <class F>
F& ProgramWindows::Construct(std::unique_ptr<F>& slot) {
  if (graveyard_.size() > 1) graveyard_.erase(graveyard_.begin(), graveyard_.end() - 1);
  slot = std::make_unique<F>(p_);
  slot->on_unloaded = [this](tk::Form& f) { Drop(f); };
  return *slot;
}

template <class F>
F& ProgramWindows::Get(std::unique_ptr<F>& slot, bool* closed) {
  bool constructed = false;
  if constexpr (std::is_same_v<F, ui::mdiAnalyzer>) {
    constructed = slot && std::exchange(main_constructed_, false);
  }
  if (slot && !constructed) return *slot;
  F& form = constructed ? *slot : Construct(slot);
  // In the list before its Form_Load runs, so that the load step can refer to the window itself.
  load_order_.push_back(&form);
  form.Load();
  if (closed != nullptr && *closed) {
    // The user closed it; the program goes on drawing into it, so it comes back where its load
    // step placed it rather than as an invisible window.
    *closed = false;
    if (mdi_analyzer_ && mdi_analyzer_->visible()) form.Show();
  }
  return form;
}

void ProgramWindows::Drop(tk::Form& form) {
  if (mdi_analyzer_ && mdi_analyzer_->loaded() && mdi_analyzer_->visible()) {
    if (frm_data_.get() == &form) data_closed_ = true;
    if (frm_fft_.get() == &form) fft_closed_ = true;
  }
  load_order_.erase(std::remove(load_order_.begin(), load_order_.end(), &form), load_order_.end());
  auto bury = [&](auto& slot) {
    if (slot.get() == &form) graveyard_.push_back(std::move(slot));
  };
  bury(mdi_analyzer_);
  bury(frm_msg_);
  bury(frm_data_);
  bury(frm_fft_);
  bury(frm_port_);
  bury(frm_usb_select_);
  bury(frm_usb_debug_);
  bury(frm_log_setup_);
  bury(frm_file_);
  bury(frm_record_);
  bury(frm_density_);
  bury(frm_allan_);
}

ui::mdiAnalyzer& ProgramWindows::mdiAnalyzer() { return Get(mdi_analyzer_); }

tk::Form* ProgramWindows::ConstructMainWindow() {
  if (mdi_analyzer_) return mdi_analyzer_.get();
  main_constructed_ = true;
  return &Construct(mdi_analyzer_);
}
ui::frmMsg& ProgramWindows::frmMsg() { return Get(frm_msg_); }
ui::frmData& ProgramWindows::frmData() { return Get(frm_data_, &data_closed_); }
ui::frmFFT& ProgramWindows::frmFFT() { return Get(frm_fft_, &fft_closed_); }
ui::frmPort& ProgramWindows::frmPort() { return Get(frm_port_); }
ui::frmUSBselect& ProgramWindows::frmUSBselect() { return Get(frm_usb_select_); }
ui::frmUSBdebug& ProgramWindows::frmUSBdebug() { return Get(frm_usb_debug_); }
ui::frmLogSetup& ProgramWindows::frmLogSetup() { return Get(frm_log_setup_); }
ui::frmFile& ProgramWindows::frmFile() { return Get(frm_file_); }
ui::frmRecord& ProgramWindows::frmRecord() { return Get(frm_record_); }
ui::frmDensity& ProgramWindows::frmDensity() { return Get(frm_density_); }
ui::frmAllan& ProgramWindows::frmAllan() { return Get(frm_allan_); }

bool ProgramWindows::IsLoaded(std::string_view name) const {
  return std::any_of(load_order_.begin(), load_order_.end(),
                     [&](const tk::Form* f) { return f->name() == name; });
}

std::vector<tk::Form*> ProgramWindows::LoadedForms() { return load_order_; }

}  // namespace ui
