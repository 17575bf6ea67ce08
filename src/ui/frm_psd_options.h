#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/psd.h"
#include "forms/frm_psd_options_design.h"

struct Program;

namespace ui {

class frmDensity;

// The segment lengths offered for a record of n samples: every power of two from the shortest
// segment up to the longest the record holds once (and the PSD allows). Empty when n is shorter
// than the shortest.
std::vector<int64_t> OfferedPsdSegments(int64_t n);

// The dialog's entries as the estimate's options: the band from `low` to `high` Hz (numbers
// with 0 <= low < high <= rate / 2, the Nyquist frequency) and segments[segment_index], kept as
// 0 (the default, which follows the record) when it is `default_segment`. nullopt with `error`
// saying what is wrong otherwise.
std::optional<analysis::PsdOptions> PsdChoice(const std::string& low, const std::string& high,
                                              int segment_index,
                                              const std::vector<int64_t>& segments,
                                              int64_t default_segment, double rate_hz,
                                              std::string& error);

// The band and segment dialog of the noise density window. OK takes the entries only when
// PsdChoice does, and says what is wrong otherwise (the dialog stays); Cancel, the close box and
// Escape leave the window as it was. Made for one question and unloaded after it.
class frmPsdOptions final : public forms::frmPsdOptionsDesign {
 public:
  // The entries start at `now` (segment 0: the default) over a record of n samples at rate_hz.
  frmPsdOptions(tk::App& app, const analysis::PsdOptions& now, int64_t n, double rate_hz);

  void Form_QueryUnload(int16_t& cancel, int16_t unload_mode) override;
  bool Form_Escape() override;

  // What OK took; none after Cancel.
  const std::optional<analysis::PsdOptions>& chosen() const { return chosen_; }
  const std::vector<int64_t>& segments() const { return segments_; }

 private:
  std::vector<int64_t> segments_;
  int64_t default_segment_;
  double rate_hz_;
  std::optional<analysis::PsdOptions> chosen_;
};

// Asks for the density window's band and segment over its input; OK shows it again with them.
void AskPsdOptions(Program& p, frmDensity& window);

}  // namespace ui
