#include "forms/frm_fft_design.h"

#include <cstddef>
#include <iterator>

namespace forms {

namespace {

// Design layout in twips, for a window of 9600 x 4500: the Y labels and ticks on the left, the
// plot, the statistics frame on the right, the frequency labels and ticks along the bottom.
constexpr float kDesignWidth = 9600;
constexpr float kDesignHeight = 4500;
constexpr float kLabelHeight = 255;
constexpr float kPicLeft = 1140;
constexpr float kPicTop = 120;
constexpr float kYLabelLeft = 60;
constexpr float kYLabelWidth = 900;
constexpr float kYTickLeft = 1000;
constexpr float kYTickRight = 1120;
constexpr float kXLabelWidth = 900;
constexpr float kStatsTop = 60;
constexpr float kStatsWidth = 2280;
constexpr float kStatsHeight = 1860;
constexpr float kTitleWidth = 1200;

}  // namespace

frmFFTDesign::frmFFTDesign(tk::App& app) : tk::Form(app, "frmFFT", tk::FormKind::kMdiChild) {
  SetCaption("FFT Output - Peak value");
  SetHelpContext(22);  // F1: the spectrum's topic
  const float stats_left = kDesignWidth - kStatsWidth - kStatsRight;
  frameFreqStats.Move(stats_left, kStatsTop, kStatsWidth, kStatsHeight);
  const struct {
    tk::Label& name;
    tk::Label& value;
  } rows[] = {{Label3, lblFs}, {Label2, lblTemp}, {Label5, lblFftMax}, {Label7, lblFftMaxFreq}};
  for (size_t r = 0; r < std::size(rows); ++r) {
    const float top = 300 + 360.0f * static_cast<float>(r);
    rows[r].name.Move(120, top, 960, kLabelHeight);
    rows[r].value.Move(1080, top, 1060, kLabelHeight);
    rows[r].value.SetAlignment(tk::Align::kRight);
  }

  const float label_top = kDesignHeight - kLabelHeight - kBottomGap;
  const float tick_lower = label_top - kBottomGap;
  const float tick_upper = tick_lower - kXTickLength;
  const float pic_width = stats_left - kPicLeft - kPicRight;
  const float pic_height = tick_upper - kPicTop - kBottomGap;
  pic1.Move(kPicLeft, kPicTop, pic_width, pic_height);
  pic1.SetAccessibleName("Spectrum");  // its description: what it shows, in words
  pic1.SetScaleWidth(pic_width);
  pic1.SetScaleHeight(pic_height + kPicScaleExtra);

  // Tops of the Y rows and left ends of the X columns follow the plot (DrawSpectrumGrid).
  for (int i = LineY.first(); i <= LineY.last(); ++i) {
    LineY(i).SetEnds(kYTickLeft, kPicTop, kYTickRight, kPicTop);
  }
  for (int i = lblYscale.first(); i <= lblYscale.last(); ++i) {
    lblYscale(i).Move(kYLabelLeft, kPicTop, kYLabelWidth, kLabelHeight);
    lblYscale(i).SetAlignment(tk::Align::kRight);
  }
  for (int i = LineX.first(); i <= LineX.last(); ++i) {
    const float x = kPicLeft + pic_width * static_cast<float>(i) / 4.0f;
    LineX(i).SetEnds(x, tick_upper, x, tick_lower);
    lblPlotX(i).Move(x - kXLabelWidth / 2, label_top, kXLabelWidth, kLabelHeight);
    lblPlotX(i).SetAlignment(tk::Align::kCenter);
  }
  lblTS.Move(stats_left + 200, label_top, kTitleWidth, kLabelHeight);

  frameFreqStats.SetCaption("FFT Statistics");
  Label3.SetCaption("Fs (Hz)");
  Label2.SetCaption("Temp");
  Label5.SetCaption("Peak");
  Label7.SetCaption("@ Freq");
  lblTS.SetCaption("FREQ (Hz)");

  lblCursors.Move(kPicLeft + 60, kPicTop + 30, 7000, 2 * kLabelHeight);
  lblCursors.SetVisible(false);
}

frmFFTDesign::~frmFFTDesign() = default;

}  // namespace forms
