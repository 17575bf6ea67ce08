#include "ui/main_sequence.h"

#include "core/delay.h"
#include "core/program.h"
#include "core/settings.h"
#include "core/startup.h"
#include "forms/windows.h"
#include "toolkit/app.h"
#include "ui/frm_msg.h"
#include "ui/mdi_analyzer.h"
#include "ui/plot_layout.h"

void Main(Program& p, const StartOptions& start) {
  ProgramState& s = p.state;
  // What start-up has to say (a settings file not read, no interface saved) is shown over the
  // main window once it is up.
  p.app.HoldMessages(true);

  ui::frmMsg& msg = ui::Handlers(forms::WindowsOf(p).frmMsg());
  msg.lblMsg.SetCaption("\r\nCalibrating a delay sub routine.\r\n");
  msg.lblMsg.SetCaption(msg.lblMsg.caption() + "3 second delay.");
  // The main window's widgets are built, hidden, while the window system brings up the message
  // window; its load step below runs where it always did.
  if (tk::Form* main = forms::WindowsOf(p).ConstructMainWindow()) p.app.BindWhileWaiting(*main);
  msg.Show();
  // Once, so that the window is painted before the calibration holds the thread.
  p.app.DoEvents();

  s.DelayCalibrated = false;
  if (start.calibration == StartOptions::Calibration::kFromClock) {
    CalibrateDelayFromClock(p);
  } else {
    CalibrateDelay(p, !start.skip_fine_calibration);
  }

  SetStartValues(s);
  ReadSettings(p);
  ApplyCommandLine(s, p.command_line);
  if (start.after_settings) start.after_settings(s);
  SettlePlotSamples(s);
  s.FftBits = 12;
  // The spectrum buffers are sized for PlotSamples here once the spectrum lands.
  s.LastDataWidth = 0;
  s.LastDataHeight = 0;
  s.LastFftWidth = 0;
  s.LastFftHeight = 0;

  msg.Hide();
  // The first reference loads the main window: its load step acts on what was read above.
  forms::WindowsOf(p).mdiAnalyzer().Show();
  if (start.plot_layout && !ProgramEnding(p)) {
    p.plot_view.remembered = true;
    ui::RestorePlotLayout(p);
  }
  if (!start.caption_note.empty() && p.windows->IsLoaded("mdiAnalyzer")) {
    ui::mdiAnalyzer& w = ui::Handlers(forms::WindowsOf(p).mdiAnalyzer());
    w.SetCaption(w.caption() + start.caption_note);
  }
  p.app.HoldMessages(false);
}
