#pragma once

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace plots {

// Min/max of a series by pixel column, fast at any length: a pyramid of min/max blocks built as
// samples are appended, so ten million samples draw as fast as two thousand.
//
// The series is kept as floats; the pyramid adds about 1/14 of it (a block of 32 samples at the
// first level, 8 blocks of the level below at each level above). NaN samples are skipped: a
// column whose samples are all NaN is drawn as a column with no sample.
class Envelope {
 public:
  using MinMax = std::pair<float, float>;

  void Append(std::span<const float> samples);  // grows the series (a live recording appends)
  void Clear();
  // Room for n samples, so a file of known length is read without the vector doubling.
  void Reserve(size_t n);
  size_t size() const { return samples_.size(); }
  std::span<const float> samples() const { return samples_; }
  // Floats the pyramid holds beside the samples (two a block).
  size_t PyramidFloats() const;

  // For samples [first, last), one {min, max} per column, `columns` of them (columns >= 1);
  // a column that holds no sample gets NaN for both. `last` is clamped to size().
  void Columns(size_t first, size_t last, size_t columns, std::vector<MinMax>& out) const;
  // {min, max} of samples [first, last), NaN for both when the range holds no number.
  MinMax Range(size_t first, size_t last) const;

  static constexpr size_t kBase = 32;  // samples per block of the first level
  static constexpr size_t kFan = 8;    // blocks of a level per block of the level above

 private:
  // {+inf, -inf} while a block holds no number, so a merge needs no special case.
  void Merge(MinMax& into, float lo, float hi) const;

  std::vector<float> samples_;
  std::vector<std::vector<MinMax>> levels_;  // levels_[0]: blocks of kBase samples
};

}  // namespace plots
