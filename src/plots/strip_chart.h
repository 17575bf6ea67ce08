#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tk {
class Picture;
}

namespace plots {

// The whole of a live recording as a min/max envelope, in memory that never grows: a fixed
// number of bins, each the min and max of `per_bin()` consecutive samples; when the bins are
// full, neighbours merge pairwise and a bin covers twice as many. So an hour or a week draws
// from the same few kilobytes, as fast as a second does (plots::Envelope keeps every sample,
// for a file that is opened; a recording of any length must not).
class StripEnvelope {
 public:
  static constexpr size_t kBins = 4096;  // more than a screen's pixel columns

  void Clear();
  void Add(float v);  // NaN is counted but not drawn

  int64_t samples() const { return samples_; }
  int64_t per_bin() const { return per_bin_; }
  size_t bins() const { return used_; }
  // The {min, max} of bin i (i < bins()); NaN for both when it held no number.
  float bin_min(size_t i) const { return min_[i]; }
  float bin_max(size_t i) const { return max_[i]; }
  // The min and max over everything; NaN for both when nothing was a number.
  float min() const { return all_min_; }
  float max() const { return all_max_; }

  // One {min, max} per column over the whole recording, `columns` of them (the last ones NaN
  // while the recording is shorter than the width); the columns' span follows the length in
  // steps of a bin.
  void Columns(size_t columns, std::vector<std::array<float, 2>>& out) const;

 private:
  void Halve();

  std::array<float, kBins> min_{};
  std::array<float, kBins> max_{};
  size_t used_ = 0;
  int64_t per_bin_ = 1;
  int64_t in_last_ = 0;  // samples in the last bin
  int64_t samples_ = 0;
  float all_min_ = 0, all_max_ = 0;
};

// Draws the envelope on `pic` (cleared first): a light grid, then for each pixel column a
// vertical line from its min to its max and a joint to the next column, scaled to the range of
// everything recorded. `pic`'s scale is set to its pixel columns across and 1000 down.
void DrawStripChart(tk::Picture& pic, const StripEnvelope& envelope, float width_px);

}  // namespace plots
