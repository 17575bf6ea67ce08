#include "analysis/statistics.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "core/channels.h"
#include "core/models.h"

RmsRule RmsRuleFor(std::string_view model) {
  return IsQv7720(model) ? RmsRule::kRawCodes : RmsRule::kAboutAverage;
}

namespace {

// Whether samples 1..n are in the buffers: sample k sits at values[k - 1] and at codes[k].
bool Holds(std::span<const float> values, std::span<const int32_t> codes, int32_t n) {
  const size_t count = static_cast<size_t>(n);
  return n > 0 && count <= values.size() && count < codes.size();
}

constexpr int32_t kCodeBlockTerms = RunningStatistics::kCodeBlockTerms;
// A block's codes are counted when they span at most this many values (the RMS table's width).
constexpr int32_t kCountedCodes = 2048;

// The counts of each whole block of samples that ends within r.count + 1..n.
void CountBlocks(RunningStatistics& r, const int32_t* code, int32_t n) {
  for (int32_t j = r.count / kCodeBlockTerms; (j + 1) * kCodeBlockTerms <= n; ++j) {
    const int32_t* block = code + static_cast<size_t>(j) * kCodeBlockTerms + 1;
    const auto [low, high] = std::minmax_element(block, block + kCodeBlockTerms);
    RunningStatistics::CodeBlock b;
    b.lowest = *low;
    b.first = r.block_counts.size();
    if (int64_t{*high} - *low < kCountedCodes) {
      b.codes = *high - *low + 1;
      r.block_counts.resize(b.first + static_cast<size_t>(b.codes), 0);
      uint16_t* counts = r.block_counts.data() + b.first;
      for (int32_t i = 0; i < kCodeBlockTerms; ++i) ++counts[block[i] - b.lowest];
    }
    r.code_blocks.push_back(b);
  }
}

// Samples r.count + 1..n into r, n within the buffers; with `blocks`, their code counts too.
void Fold(RunningStatistics& r, const float* value, const int32_t* code, int32_t n, bool blocks) {
  if (r.count >= n) return;
  if (blocks) {
    if (r.count == 0) {
      r.code_blocks.clear();
      r.block_counts.clear();
    }
    CountBlocks(r, code, n);
  }
  int32_t k = r.count + 1;
  if (k == 1) {
    r.sum = value[0];
    r.minimum = value[0];
    r.maximum = value[0];
    r.raw_squares = 0.0;
    r.lowest_code = code[1];
    r.highest_code = code[1];
  } else {
    const float v = value[k - 1];
    r.sum = r.sum + v;  // a float running sum, rounded at every addition
    if (v < r.minimum) r.minimum = v;
    if (v > r.maximum) r.maximum = v;
  }
  for (++k; k <= n; ++k) {
    const float v = value[k - 1];
    r.sum = r.sum + v;
    if (v < r.minimum) r.minimum = v;
    if (v > r.maximum) r.maximum = v;
  }
  // Whole codes squared are exact in double; the sum rounds as the fresh loop's does.
  double squares = r.raw_squares;
  int32_t lowest = r.lowest_code;
  int32_t highest = r.highest_code;
  for (int32_t i = r.count + 1; i <= n; ++i) {
    const double c = code[i];
    squares += c * c;
    lowest = std::min(lowest, code[i]);
    highest = std::max(highest, code[i]);
  }
  r.raw_squares = squares;
  r.lowest_code = lowest;
  r.highest_code = highest;
  r.count = n;
}

// The sum of squared deviations of samples [begin, end) from `average` onto `sum`, term by term
// as the instrument takes it: each value re-converted from its code, its deviation rounded to
// float, the exact square added in double and the sum rounded to float at every step.
float SquaresLoop(const int32_t* code, size_t begin, size_t end, const ChannelInfo& channel,
                  float average, float sum) {
  for (size_t i = begin; i < end; ++i) {
    const float v = CodeToUnits(code[i], channel);
    const float d = v - average;
    // d * d is exact in double; the store rounds the sum to float.
    sum = static_cast<float>(static_cast<double>(sum) + static_cast<double>(d) * d);
  }
  return sum;
}

// That loop is one chain of dependent additions and conversions, several cycles a term, and
// the panel runs it over the whole run at every refresh. While the sum stays below the next
// power of two 2^(e+1) above it, every float it can take is a whole multiple of its unit
// u = 2^(e - 23) (for sums below 2^-125, the smallest unit 2^-149), so each step adds a whole
// number of units: the square in units, q = d^2 / u, rounded to the nearest whole number. That
// holds whenever q is not within a hair of a half (where the rounding through double could tie
// the other way or land on the tie). Whole numbers add in any order, so a block of terms adds
// sum(round(q)) units at once, in vector lanes; a block that would reach 2^(e+1), or holds a
// term near a tie, a number that is not finite, or a sum that is not, runs the loop itself.
// The result is the loop's, bit for bit.
typedef int32_t Codes4 __attribute__((vector_size(16)));
typedef float Floats4 __attribute__((vector_size(16)));
typedef double Doubles4 __attribute__((vector_size(32)));
typedef int64_t Mask4 __attribute__((vector_size(32)));

constexpr size_t kBlockTerms = 64;
constexpr size_t kSubBlockTerms = 8;
constexpr double kUnitsPerBinade = 16777216.0;         // 2^24: the units below the next power
constexpr double kRoundingShift = 4503599627370496.0;  // 2^52: adding it rounds to a whole number
// Off a tie by more than this, double rounding of the sum gives the same float as rounding once.
constexpr double kTieMargin = 0.5 - 1.0 / 268435456.0;  // 0.5 - 2^-28
// Codes and offsets within +-2^23: their difference is exact in float, and its product with the
// float scale exact in double, so one float product rounds as CodeToUnits does.
constexpr int32_t kFloatCodes = int32_t{1} << 23;

// A double from its exponent: 2^p for p within the normal range.
inline double PowerOfTwo(int p) {
  return std::bit_cast<double>(static_cast<uint64_t>(1023 + p) << 52);
}

// Where the running sum stands: its unit and how many of them it holds.
struct Units {
  int e;            // the sum lies below 2^(e+1); its unit is 2^(e - 23)
  double to_units;  // 2^(23 - e)
  double held;      // the sum in units, a whole number below 2^24
};

// False for a sum that is negative, not finite or not a number.
[[gnu::always_inline]] inline bool UnitsOf(float sum, Units& u) {
  const uint32_t bits = std::bit_cast<uint32_t>(sum);
  const int field = static_cast<int>(bits >> 23);  // the sign bit too: a negative sum is refused
  if (field >= 255) return false;
  u.e = field == 0 ? -126 : field - 127;
  u.to_units = PowerOfTwo(23 - u.e);
  u.held = static_cast<double>(sum) * u.to_units;
  return true;
}

// The sum `added` more units on; false, leaving it, when it would reach the next power of two.
[[gnu::always_inline]] inline bool AddUnits(const Units& u, double added, float& sum) {
  const double total = u.held + added;
  if (!(total < kUnitsPerBinade)) return false;            // also when a term was not a number
  sum = static_cast<float>(total * PowerOfTwo(u.e - 23));  // exact: below 2^24 units
  return true;
}

// The terms of [begin, begin + count), count a multiple of 4, added onto `sum` in units; false,
// leaving it, when the block cannot be added that way.
bool AddBlockPlain(const int32_t* code, size_t begin, size_t count, double offset, double scale,
                   float average, float& sum) {
  Units u;
  if (!UnitsOf(sum, u)) return false;
  Doubles4 added = {0.0, 0.0, 0.0, 0.0};
  Mask4 near_tie = {0, 0, 0, 0};
  for (size_t i = begin; i < begin + count; i += 4) {
    Codes4 c;
    __builtin_memcpy(&c, code + i, sizeof c);
    // As CodeToUnits: the difference of two 32-bit integers is exact in double.
    const Doubles4 diff = __builtin_convertvector(c, Doubles4) - offset;
    const Floats4 v = __builtin_convertvector(diff * scale, Floats4);
    const Doubles4 d = __builtin_convertvector(v - average, Doubles4);
    const Doubles4 q = d * d * u.to_units;  // exact: a power of two times an exact square
    const Doubles4 k = (q + kRoundingShift) - kRoundingShift;
    const Doubles4 off = q - k;
    added += k;
    near_tie |= (off > kTieMargin) | (off < -kTieMargin);
  }
  if ((near_tie[0] | near_tie[1] | near_tie[2] | near_tie[3]) != 0) return false;
  return AddUnits(u, (added[0] + added[1]) + (added[2] + added[3]), sum);
}

// The same in eight lanes of floats and two times four of doubles, for codes and an offset
// within kFloatCodes (a code past it refuses the block).
__attribute__((target("avx2"))) bool AddBlockAvx2(const int32_t* code, size_t begin, size_t count,
                                                  int32_t code_offset, float units_per_code,
                                                  float about, float& sum) {
  Units u;
  if (!UnitsOf(sum, u)) return false;
  const __m256i offset = _mm256_set1_epi32(code_offset);
  const __m256 scale = _mm256_set1_ps(units_per_code);
  const __m256 average = _mm256_set1_ps(about);
  const __m256d to_units = _mm256_set1_pd(u.to_units);
  const __m256d shift = _mm256_set1_pd(kRoundingShift);
  const __m256d margin = _mm256_set1_pd(kTieMargin);
  const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(INT64_MAX));
  const __m256i bias = _mm256_set1_epi32(kFloatCodes);
  __m256i reach = _mm256_setzero_si256();
  __m256d near_tie = _mm256_setzero_pd();
  __m256d added_lo = _mm256_setzero_pd();
  __m256d added_hi = _mm256_setzero_pd();
  for (size_t i = begin; i < begin + count; i += 8) {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(code + i));
    reach = _mm256_or_si256(reach, _mm256_add_epi32(c, bias));  // below 2^24 when in range
    const __m256 v = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(c, offset)), scale);
    const __m256 d = _mm256_sub_ps(v, average);
    const __m256d d_lo = _mm256_cvtps_pd(_mm256_castps256_ps128(d));
    const __m256d d_hi = _mm256_cvtps_pd(_mm256_extractf128_ps(d, 1));
    const __m256d q_lo = _mm256_mul_pd(_mm256_mul_pd(d_lo, d_lo), to_units);
    const __m256d q_hi = _mm256_mul_pd(_mm256_mul_pd(d_hi, d_hi), to_units);
    const __m256d k_lo = _mm256_sub_pd(_mm256_add_pd(q_lo, shift), shift);
    const __m256d k_hi = _mm256_sub_pd(_mm256_add_pd(q_hi, shift), shift);
    const __m256d off_lo = _mm256_and_pd(_mm256_sub_pd(q_lo, k_lo), magnitude);
    const __m256d off_hi = _mm256_and_pd(_mm256_sub_pd(q_hi, k_hi), magnitude);
    near_tie = _mm256_or_pd(near_tie, _mm256_cmp_pd(off_lo, margin, _CMP_GT_OQ));
    near_tie = _mm256_or_pd(near_tie, _mm256_cmp_pd(off_hi, margin, _CMP_GT_OQ));
    added_lo = _mm256_add_pd(added_lo, k_lo);
    added_hi = _mm256_add_pd(added_hi, k_hi);
  }
  if (!_mm256_testz_si256(reach, _mm256_set1_epi32(~(kFloatCodes * 2 - 1)))) return false;
  if (_mm256_movemask_pd(near_tie) != 0) return false;
  alignas(32) double lanes[4];
  _mm256_store_pd(lanes, _mm256_add_pd(added_lo, added_hi));
  return AddUnits(u, (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]), sum);
}

// The codes of a run are few (12 to 14 bits wide): a square in units depends only on the code,
// so for each unit the sum passes through, a table of every code's whole units, built once, is
// two loads and an addition a term. An entry that cannot go in units (near a tie, too large, not
// a number) is kUnitsRefused, which takes any block holding it past 2^24 units.
constexpr int64_t kTableCodes = 2048;
constexpr int64_t kUnitsRefused = int64_t{1} << 40;
// A table is built only when at least this many terms per entry are left to use it.
constexpr size_t kTermsPerEntry = 4;

// Codes p[0] and p[1] in one general register, p[1] in the high half: scalar loads, three a
// cycle, are faster here than the vector gathers a compiler would make of the loop.
[[gnu::always_inline]] inline int64_t PairOfCodes(const int32_t* p) {
  uint64_t pair;
  __builtin_memcpy(&pair, p, sizeof pair);
  asm("" : "+r"(pair));
  return static_cast<int64_t>(pair);
}

// Entries 0..codes - 1 (and up to three past them) for codes lowest + j, in vector lanes: the
// terms of AddBlockPlain for each code, the whole number read from the bits of q + 2^52.
[[gnu::always_inline]] inline void FillUnitsTable(int64_t* table, int32_t lowest, int64_t codes,
                                                  const ChannelInfo& channel, float average,
                                                  double to_units) {
  const double offset = static_cast<double>(channel.offset);
  const double scale = static_cast<double>(channel.scale);
  const Doubles4 first = Doubles4{0.0, 1.0, 2.0, 3.0} + static_cast<double>(lowest);
  const int64_t shift_bits = std::bit_cast<int64_t>(kRoundingShift);
  for (int64_t j = 0; j < codes; j += 4) {
    const Doubles4 c = first + static_cast<double>(j);  // whole numbers, exact in double
    const Floats4 v = __builtin_convertvector((c - offset) * scale, Floats4);
    const Doubles4 d = __builtin_convertvector(v - average, Doubles4);
    const Doubles4 q = d * d * to_units;
    const Doubles4 rounded = q + kRoundingShift;
    const Doubles4 off = q - (rounded - kRoundingShift);
    const Mask4 whole = (q < kUnitsPerBinade) & (off <= kTieMargin) & (off >= -kTieMargin);
    Mask4 k;
    __builtin_memcpy(&k, &rounded, sizeof k);
    k -= shift_bits;
    const Mask4 entry = (k & whole) | (kUnitsRefused & ~whole);
    __builtin_memcpy(table + j, &entry, sizeof entry);
  }
}

// The sum of [begin, end) in blocks: runs of kRunTerms from the table where one pays, blocks of
// kBlockTerms from it or in vector lanes, their parts of kSubBlockTerms in lanes where those can
// go, the rest term by term.
constexpr size_t kRunTerms = 256;

// The lowest and highest code of the terms, as far as the caller knows them.
struct CodeRange {
  int32_t lowest;
  int32_t highest;
};

// The code counts of the first `blocks` blocks of kCodeBlockTerms terms from term 1.
struct CodeCounts {
  const RunningStatistics::CodeBlock* block;
  size_t blocks;
  const uint16_t* counts;
  size_t count_size;
};

template <typename AddBlock>
class BlockSums {
 public:
  // lowest..highest is the range of the codes as the running figures saw them; a code outside it
  // (a buffer changed since) reads the refused entry past the table's end.
  [[gnu::always_inline]] BlockSums(const int32_t* code, size_t end, int32_t lowest, int32_t highest,
                                   const CodeCounts& counted, const ChannelInfo& channel,
                                   float average, AddBlock add_block)
      : code_(code),
        counted_(counted),
        end_(end),
        channel_(channel),
        average_(average),
        add_block_(add_block),
        lowest_(lowest),
        codes_(int64_t{highest} - lowest + 1) {}

  [[gnu::always_inline]] float Sum(size_t begin) {
    size_t i = begin;
    while (i + kRunTerms <= end_) {
      if (FromCounts(i)) {
        i += kCodeBlockTerms;
        continue;
      }
      if (!FromTable(i, kRunTerms)) {
        for (size_t j = i; j < i + kRunTerms; j += kBlockTerms) Block(j);
      }
      i += kRunTerms;
    }
    for (; i + kBlockTerms <= end_; i += kBlockTerms) Block(i);
    return SquaresLoop(code_, i, end_, channel_, average_, sum_);
  }

 private:
  [[gnu::always_inline]] void Block(size_t at) {
    if (FromTable(at, kBlockTerms)) return;
    const float before = sum_;
    if (!add_block_(at, kBlockTerms, sum_)) {
      for (size_t j = at; j < at + kBlockTerms; j += kSubBlockTerms) {
        if (!add_block_(j, kSubBlockTerms, sum_)) {
          sum_ = SquaresLoop(code_, j, j + kSubBlockTerms, channel_, average_, sum_);
        }
      }
    }
    growth_ = (static_cast<double>(sum_) - before) / kBlockTerms;
  }

  // The table of the sum's unit, built first if it will pay; false when there is none.
  [[gnu::always_inline]] bool Tabled(size_t at, Units& u) {
    if (codes_ > kTableCodes || !UnitsOf(sum_, u)) return false;
    if (!tabled_ || u.e != table_e_) {
      // Worth it when the sum stays in this unit for a few terms per entry, judged from the
      // growth of the last block, and enough terms are left.
      const double room = PowerOfTwo(u.e + 1) - static_cast<double>(sum_);
      const double terms = static_cast<double>(kTermsPerEntry) * static_cast<double>(codes_);
      if (static_cast<double>(end_ - at) < terms || !(room > growth_ * terms)) return false;
      FillUnitsTable(table_, lowest_, codes_, channel_, average_, u.to_units);
      table_[codes_] = kUnitsRefused;
      table_e_ = u.e;
      tabled_ = true;
    }
    return true;
  }

  // The block of kCodeBlockTerms terms from `at` (term 1 of a block) from its code counts and the
  // table: the same whole units as the table's entries term by term, one addition per code.
  [[gnu::always_inline]] bool FromCounts(size_t at) {
    if ((at - 1) % kCodeBlockTerms != 0) return false;
    const size_t j = (at - 1) / kCodeBlockTerms;
    if (j >= counted_.blocks || at + kCodeBlockTerms > end_) return false;
    const RunningStatistics::CodeBlock& b = counted_.block[j];
    // Its codes within the table's range and its counts within theirs, or the terms are read.
    const int64_t from = int64_t{b.lowest} - lowest_;
    if (b.codes <= 0 || from < 0 || from + b.codes > codes_ || b.first > counted_.count_size ||
        static_cast<size_t>(b.codes) > counted_.count_size - b.first) {
      return false;
    }
    Units u;
    if (!Tabled(at, u)) return false;
    const uint16_t* count = counted_.counts + b.first;
    const int64_t* entry = table_ + from;
    int64_t k0 = 0, k1 = 0;
    int32_t c = 0;
    for (; c + 2 <= b.codes; c += 2) {
      k0 += count[c] * entry[c];
      k1 += count[c + 1] * entry[c + 1];
    }
    if (c < b.codes) k0 += count[c] * entry[c];
    const float before = sum_;
    if (!AddUnits(u, static_cast<double>(k0 + k1), sum_)) return false;
    growth_ = (static_cast<double>(sum_) - before) / kCodeBlockTerms;
    return true;
  }

  // Terms [at, at + count) from the table of the sum's unit, built first if it will pay.
  [[gnu::always_inline]] bool FromTable(size_t at, size_t count) {
    Units u;
    if (!Tabled(at, u)) return false;
    // An index outside 0..codes_ - 1 (a code outside the range) is taken to entry codes_, the
    // refused one, so whatever the buffers hold each index is within the table.
    const int64_t* entry = table_;
    const int64_t lowest = lowest_;
    const uint64_t last = static_cast<uint64_t>(codes_);
    const auto at_code = [&](int64_t c) {
      return entry[std::min(static_cast<uint64_t>(c - lowest), last)];
    };
    int64_t k0 = 0, k1 = 0, k2 = 0, k3 = 0;
    for (size_t j = at; j < at + count; j += 4) {
      // Two codes a load: the loads are what limits this loop.
      const int64_t a = PairOfCodes(code_ + j);
      const int64_t b = PairOfCodes(code_ + j + 2);
      k0 += at_code(static_cast<int32_t>(a));
      k1 += at_code(a >> 32);
      k2 += at_code(static_cast<int32_t>(b));
      k3 += at_code(b >> 32);
    }
    const float before = sum_;
    if (!AddUnits(u, static_cast<double>((k0 + k1) + (k2 + k3)), sum_)) return false;
    growth_ = (static_cast<double>(sum_) - before) / static_cast<double>(count);
    return true;
  }

  const int32_t* code_;
  CodeCounts counted_;
  size_t end_;
  const ChannelInfo& channel_;
  float average_;
  AddBlock add_block_;
  int32_t lowest_ = 0;
  int64_t codes_ = 0;
  float sum_ = 0.0f;
  double growth_ = std::numeric_limits<double>::infinity();  // per term, in the last block
  int table_e_ = 0;
  bool tabled_ = false;
  int64_t table_[kTableCodes + 4];
};

template <typename AddBlock>
[[gnu::always_inline]] inline float SquaresInBlocks(const int32_t* code, size_t begin, size_t end,
                                                    const CodeRange& range,
                                                    const CodeCounts& counted,
                                                    const ChannelInfo& channel, float average,
                                                    AddBlock add_block) {
  BlockSums<AddBlock> sums(code, end, range.lowest, range.highest, counted, channel, average,
                           add_block);
  return sums.Sum(begin);
}

__attribute__((target("avx2"))) float SquaresAvx2(const int32_t* code, size_t begin, size_t end,
                                                  const CodeRange& range, const CodeCounts& counted,
                                                  const ChannelInfo& channel, float average) {
  const int32_t offset = channel.offset;
  const float scale = channel.scale;
  return SquaresInBlocks(code, begin, end, range, counted, channel, average,
                         [=](size_t at, size_t n, float& sum) {
                           return AddBlockAvx2(code, at, n, offset, scale, average, sum);
                         });
}

float SquaresPlain(const int32_t* code, size_t begin, size_t end, const CodeRange& range,
                   const CodeCounts& counted, const ChannelInfo& channel, float average) {
  const double offset = static_cast<double>(channel.offset);
  const double scale = static_cast<double>(channel.scale);
  return SquaresInBlocks(code, begin, end, range, counted, channel, average,
                         [=](size_t at, size_t n, float& sum) {
                           return AddBlockPlain(code, at, n, offset, scale, average, sum);
                         });
}

std::atomic<bool>& Avx2Squares() {
  static std::atomic<bool> on{__builtin_cpu_supports("avx2") != 0};
  return on;
}

// Samples [begin, end): the loop's sum of squared deviations from `average`, from 0. `range` is
// that of their codes as the running figures took it; it only decides where a table pays.
float SumOfSquares(const int32_t* code, size_t begin, size_t end, const CodeRange& range,
                   const CodeCounts& counted, const ChannelInfo& channel, float average) {
  const bool float_codes = channel.offset >= -kFloatCodes && channel.offset <= kFloatCodes;
  if (float_codes && Avx2Squares().load(std::memory_order_relaxed)) {
    return SquaresAvx2(code, begin, end, range, counted, channel, average);
  }
  return SquaresPlain(code, begin, end, range, counted, channel, average);
}

}  // namespace

bool UseVectorSquares(bool avx2) {
  if (avx2 && !__builtin_cpu_supports("avx2")) return false;
  Avx2Squares().store(avx2, std::memory_order_relaxed);
  return true;
}

bool ExtendStatistics(RunningStatistics& running, std::span<const float> values,
                      std::span<const int32_t> codes, int32_t n) {
  if (n < running.count || !Holds(values, codes, n)) return false;
  Fold(running, values.data(), codes.data(), n, true);
  return true;
}

StatisticsResult ComputeStatistics(std::span<const float> values, std::span<const int32_t> codes,
                                   int32_t n, const ChannelInfo* channel, RmsRule rule) {
  return ComputeStatistics(values, codes, n, channel, rule, RunningStatistics{});
}

StatisticsResult ComputeStatistics(std::span<const float> values, std::span<const int32_t> codes,
                                   int32_t n, const ChannelInfo* channel, RmsRule rule,
                                   const RunningStatistics& from) {
  StatisticsResult r;
  const float first = values.empty() ? 0.0f : values[0];
  r.average = first;
  r.minimum = first;
  r.maximum = first;
  if (!Holds(values, codes, n)) return r;
  r.computed = true;
  const size_t count = static_cast<size_t>(n);

  // The running figures without the block counts, which are read from `from` where they hold.
  const bool carried = from.count <= n;
  RunningStatistics run;
  if (carried) {
    run.count = from.count;
    run.sum = from.sum;
    run.minimum = from.minimum;
    run.maximum = from.maximum;
    run.raw_squares = from.raw_squares;
    run.lowest_code = from.lowest_code;
    run.highest_code = from.highest_code;
  }
  Fold(run, values.data(), codes.data(), n, false);
  r.minimum = run.minimum;
  r.maximum = run.maximum;
  r.average = run.sum / static_cast<float>(n);

  const int32_t* code = codes.data();
  if (rule == RmsRule::kRawCodes) {
    r.ac_rms = static_cast<float>(std::sqrt(run.raw_squares / static_cast<double>(n)));
    r.has_rms = true;
    return r;
  }

  if (channel == nullptr) return r;  // nothing to convert the codes with: no RMS figure
  // Re-converted from the raw codes with the channel's present scale and offset.
  // Only the blocks within from.count, whose codes are those counted.
  const size_t counted =
      carried ? std::min(from.code_blocks.size(), static_cast<size_t>(from.count / kCodeBlockTerms))
              : 0;
  const CodeCounts blocks{from.code_blocks.data(), counted, from.block_counts.data(),
                          from.block_counts.size()};
  const float sum_squares = SumOfSquares(code, 1, count + 1, {run.lowest_code, run.highest_code},
                                         blocks, *channel, r.average);
  r.sum_squares = sum_squares;
  const float mean_square = static_cast<float>(static_cast<double>(sum_squares) / n);
  r.ac_rms = static_cast<float>(std::sqrt(static_cast<double>(mean_square)));
  r.has_rms = true;
  return r;
}
