#include "ui/frm_data.h"

#include "core/program.h"

namespace ui {

frmData::frmData(Program& p) : tk::Form(p.app, "frmData", tk::FormKind::kMdiChild), p_(p) {
  SetCaption("Time Data -- " + p_.state.ChannelTitle);
}

void frmData::Form_Load() {}
void frmData::Form_Resize() {}
void frmData::pic1_MouseDown(int16_t, int16_t, float, float) {}
void frmData::lblTS_MouseDown(int16_t, int16_t, float, float) {}
void frmData::lblYscale_MouseDown(int16_t, int16_t, int16_t, float, float) {}

}  // namespace ui
