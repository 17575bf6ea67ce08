#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/state.h"

// How the AC RMS figure is taken: about the average of the re-converted codes, or (the QV7720
// multiplexer board) as the RMS of the raw codes themselves, no offset, no scale, no mean.
enum class RmsRule { kAboutAverage, kRawCodes };
RmsRule RmsRuleFor(std::string_view model);

// The statistics of a run's first n samples.
struct StatisticsResult {
  // False when n is 0, below 0 or more than the buffers hold: only the start figures hold
  // (average, minimum and maximum the first value, sum of squares 0), and no RMS.
  bool computed = false;
  // False when no channel converts the codes (kAboutAverage only): ac_rms is not a figure.
  bool has_rms = false;
  float average = 0.0f;
  float minimum = 0.0f;
  float maximum = 0.0f;
  float sum_squares = 0.0f;  // squared deviations from the average (0 for kRawCodes)
  float ac_rms = 0.0f;
};

// Sample k (from 1) is values[k - 1] and codes[k] (the layout of ValueBuf and CodeBuf): the
// average, minimum and maximum over the values; the RMS from the raw codes re-converted with
// `channel`'s scale and offset, taken about the average (or by `rule`). Every 32-bit value is
// rounded to float at each store, as the instrument has always computed it (running sums
// included). The first value (0 for none) starts the three figures whatever n is.
StatisticsResult ComputeStatistics(std::span<const float> values, std::span<const int32_t> codes,
                                   int32_t n, const ChannelInfo* channel, RmsRule rule);

// The running figures of samples 1..count, taken in the order ComputeStatistics takes them: the
// float sum of the values from the first one on, their minimum and maximum, and the double sum
// of the squared raw codes. Carried on from one count to a larger one they are the same bits as
// taken afresh, so a panel that follows a run folds in only the samples that came since.
struct RunningStatistics {
  int32_t count = 0;
  float sum = 0.0f;
  float minimum = 0.0f;
  float maximum = 0.0f;
  double raw_squares = 0.0;
  // The lowest and highest raw code of samples 1..count: the range of the RMS sum's table.
  int32_t lowest_code = 0;
  int32_t highest_code = 0;
  // How often each code occurs in each whole block of kCodeBlockTerms samples folded (block j
  // holds samples j * kCodeBlockTerms + 1 on): the RMS sum adds a block whose terms stay in one
  // unit of its float sum from these counts, without reading its codes again.
  static constexpr int32_t kCodeBlockTerms = 2048;
  struct CodeBlock {
    int32_t lowest = 0;  // the block's lowest code
    int32_t codes = 0;   // its highest less its lowest plus one; 0 when too wide to be counted
    size_t first = 0;    // where its counts begin in block_counts
  };
  std::vector<CodeBlock> code_blocks;
  std::vector<uint16_t> block_counts;
};

// Folds samples running.count + 1..n into `running`. False, folding nothing, when n is below the
// count or n samples are not in the buffers.
bool ExtendStatistics(RunningStatistics& running, std::span<const float> values,
                      std::span<const int32_t> codes, int32_t n);

// ComputeStatistics with the figures of the first from.count samples taken from `from` (running
// figures of the same buffers, unchanged since): the same result, bit for bit. The RMS about the
// average is taken over all n samples again: each of its terms is a deviation from the average of
// all n, rounded to float, and its float sum rounds after every term, so no part of it carries
// over from a smaller count. That sum is added in whole units of the float sum, many terms at
// once (statistics.cpp says why that gives the same float), and a block of `from`'s counted codes
// whose terms stay in one unit is added from its counts, one addition per code; so a refresh over
// a long run costs a fraction of a nanosecond a sample.
StatisticsResult ComputeStatistics(std::span<const float> values, std::span<const int32_t> codes,
                                   int32_t n, const ChannelInfo* channel, RmsRule rule,
                                   const RunningStatistics& from);

// The sum of squares about the average is taken in AVX2 lanes where the processor has them, in
// plain vector code otherwise; both give the loop's bits. Makes it take AVX2 (true) or the plain
// code from now on, for the tests to compare them; false, changing nothing, without AVX2.
bool UseVectorSquares(bool avx2);
