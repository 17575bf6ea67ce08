/*
 * Keeps a growing series together with levels of ever coarser min/max blocks. Append stores the
 * samples and folds just the changed blocks upwards; Range answers from a few blocks of each level
 * plus loose samples at the ends, and Columns calls Range once per column. Levels that Reserve
 * made ahead of the data are still empty, so the code that walks the levels must allow for that.
 */
#include "plots/envelope.h"

#include <algorithm>
#include <limits>

namespace plots {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr Envelope::MinMax kEmpty{kInf, -kInf};

inline void Take(Envelope::MinMax& m, float v) {
  // A NaN fails both comparisons and is skipped.
  if (v < m.first) m.first = v;
  if (v > m.second) m.second = v;
}

}  // namespace

void Envelope::Merge(MinMax& into, float lo, float hi) const {
  if (lo < into.first) into.first = lo;
  if (hi > into.second) into.second = hi;
}

size_t Envelope::PyramidFloats() const {
  size_t blocks = 0;
  for (const std::vector<MinMax>& level : levels_) blocks += level.size();
  return 2 * blocks;
}

void Envelope::Clear() {
  samples_.clear();
  // clear() alone keeps the capacity, so the memory is asked back explicitly.
  samples_.shrink_to_fit();
  levels_.clear();
}

void Envelope::Reserve(size_t n) {
  samples_.reserve(n);
  // Mirrors the block counts Append will reach: 1000 samples need 32, then 4, then 1 block.
  size_t blocks = (n + kBase - 1) / kBase;
  for (size_t k = 0; blocks > 0; ++k) {
    if (levels_.size() <= k) levels_.emplace_back();
    levels_[k].reserve(blocks);
    if (blocks == 1) break;
    blocks = (blocks + kFan - 1) / kFan;
  }
}

void Envelope::Append(std::span<const float> samples) {
  if (samples.empty()) return;
  const size_t old_size = samples_.size();
  samples_.insert(samples_.end(), samples.begin(), samples.end());
  const size_t n = samples_.size();

  if (levels_.empty()) levels_.emplace_back();
  std::vector<MinMax>& first = levels_[0];
  first.resize((n + kBase - 1) / kBase, kEmpty);
  // The last block may have been partly filled before; its new samples fold into what it already
  // holds.
  for (size_t i = old_size; i < n; ++i) Take(first[i / kBase], samples_[i]);

  // Blocks [lo, hi) of level k changed; fold them into level k + 1 until one block covers all.
  size_t lo = old_size / kBase;
  size_t hi = first.size();
  for (size_t k = 0; levels_[k].size() > 1; ++k) {
    // Done before the references below are taken, because growing levels_ may move its elements.
    if (levels_.size() == k + 1) levels_.emplace_back();
    if (levels_[k + 1].empty()) lo = 0;  // a new level is built from the whole of the one below
    const std::vector<MinMax>& child = levels_[k];
    std::vector<MinMax>& parent = levels_[k + 1];
    parent.resize((child.size() + kFan - 1) / kFan, kEmpty);
    // The first parent may already include some of these children. Folding a block in twice is
    // harmless, since min and max do not change.
    for (size_t i = lo; i < hi; ++i) Merge(parent[i / kFan], child[i].first, child[i].second);
    lo /= kFan;
    hi = parent.size();
  }
}

Envelope::MinMax Envelope::Range(size_t first, size_t last) const {
  last = std::min(last, samples_.size());
  MinMax m = kEmpty;
  if (first < last) {
    size_t a = first;
    size_t b = last;
    // From 64 samples on, at least one whole block lies inside the range. In a shorter one the
    // rounded block bounds could cross and the end loops would read outside it.
    if (b - a < 2 * kBase) {
      for (size_t i = a; i < b; ++i) Take(m, samples_[i]);
    } else {
      // The ragged ends from the samples, the whole blocks from the levels, coarsest in the middle.
      const size_t a_block = (a + kBase - 1) / kBase;
      const size_t b_block = b / kBase;
      for (size_t i = a; i < a_block * kBase; ++i) Take(m, samples_[i]);
      for (size_t i = b_block * kBase; i < b; ++i) Take(m, samples_[i]);
      a = a_block;
      b = b_block;
      for (size_t k = 0; k < levels_.size() && a < b; ++k) {
        const std::vector<MinMax>& level = levels_[k];
        const bool top = k + 1 == levels_.size() || levels_[k + 1].empty();
        // Takes blocks here only up to the next multiple of kFan at either side and leaves the
        // middle to the level above. For samples 10 to 999 of 1000, blocks 1..30 are whole: 1..7
        // and 24..30 are merged here, 8..23 as blocks 1 and 2 one level up.
        const size_t a_up = top ? b : std::min(b, (a + kFan - 1) / kFan * kFan);
        const size_t b_up = top ? b : std::max(a_up, b / kFan * kFan);
        for (size_t i = a; i < a_up && i < level.size(); ++i)
          Merge(m, level[i].first, level[i].second);
        for (size_t i = b_up; i < b && i < level.size(); ++i)
          Merge(m, level[i].first, level[i].second);
        a = a_up / kFan;
        b = b_up / kFan;
      }
    }
  }
  // Still the empty pair, so no number was found.
  if (m.first > m.second) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {nan, nan};
  }
  return m;
}

void Envelope::Columns(size_t first, size_t last, size_t columns, std::vector<MinMax>& out) const {
  out.resize(columns);
  last = std::min(last, samples_.size());
  const size_t n = first < last ? last - first : 0;
  for (size_t c = 0; c < columns; ++c) {
    // Column c holds samples [c * n / columns, (c + 1) * n / columns) of the range.
    const auto begin = static_cast<size_t>(static_cast<unsigned __int128>(c) * n / columns);
    // The 128-bit product cannot overflow, and each column ends where the next begins: 10 samples
    // in 4 columns split at 0, 2, 5, 7, 10. With fewer samples than columns some columns come out
    // empty.
    const auto end = static_cast<size_t>(static_cast<unsigned __int128>(c + 1) * n / columns);
    out[c] = Range(first + begin, first + end);
  }
}

}  // namespace plots
