#include "ui/frm_data.h"

#include "core/program.h"

namespace ui {

frmData::frmData(Program& p) : tk::Form(p.app, "frmData", tk::FormKind::kMdiChild), p_(p) {
  SetCaption("Time Data -- " + p_.state.ChannelTitle);
}

}  // namespace ui
