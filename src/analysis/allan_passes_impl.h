#pragma once

// The passes of the Allan deviation over the samples, as templates in an unnamed namespace: each
// of allan_passes_generic.cpp and allan_passes_avx2.cpp includes this once and compiles its own
// copy for its instruction set. Include nowhere else.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "analysis/allan_passes.h"

namespace analysis::detail {

namespace {

// Neighbouring second differences a pass moves at once.
constexpr int kLanes = 8;
// Groups of eight per block: the block's squares are summed and then added to the total, so the
// long sum stays accurate, and the block's buffers stay in the first-level cache.
constexpr int64_t kGroupBlock = 256;
// Samples per chunk of the non-overlapping pass: its blocks up to this size are summed pairwise
// in a small buffer, longer ones carried from chunk to chunk.
constexpr int kChunkLevels = 12;
constexpr int64_t kChunk = int64_t{1} << kChunkLevels;

typedef double V4 __attribute__((vector_size(32)));

// sum_{j<m} (y[s+m+j] - y[s+j]): x[s+2m] - 2 x[s+m] + x[s] over tau0, from the samples.
template <typename T>
double SecondDifference(const T* y, int64_t s, int64_t m) {
  std::array<double, 4> acc{};
  const T* a = y + s;
  const T* b = y + s + m;
  int64_t j = 0;
  for (; j + 4 <= m; j += 4) {
    for (int k = 0; k < 4; ++k) {
      acc[k] += static_cast<double>(b[j + k]) - static_cast<double>(a[j + k]);
    }
  }
  for (; j < m; ++j) acc[0] += static_cast<double>(b[j]) - static_cast<double>(a[j]);
  return (acc[0] + acc[1]) + (acc[2] + acc[3]);
}

// e_i = y[i+2m] - 2 y[i+m] + y[i], the move of the second difference from i to i + 1.
template <typename T>
double StepOf(const T* y, int64_t i, int64_t m) {
  return (static_cast<double>(y[i + 2 * m]) + static_cast<double>(y[i])) -
         2.0 * static_cast<double>(y[i + m]);
}

// sum_{i=0}^{terms-1} z_i^2, z_i = x[i+2m] - 2 x[i+m] + x[i] (over tau0). z moves by
// e_i = y[i+2m] - 2 y[i+m] + y[i] from one i to the next, and by the sum of eight e from i to
// i + 8: the pass holds z at eight neighbouring i and moves all eight at once, so the work is
// contiguous arrays the compiler vectorises, with no chain of one addition per sample. The e
// are exact in double (three floats), so the walk drifts by rounding only.
template <typename T>
double SumSquaredDifferences(const T* y, int64_t n, int64_t m) {
  const int64_t terms = n - 2 * m + 1;
  const int64_t m2 = 2 * m;
  // Groups of eight whose every move stays inside the record: the last move reads e up to
  // index 8 groups + 6, and e_i reads y[i + 2m], so 8 groups + 6 <= terms - 2.
  const int64_t groups = terms >= 16 ? (terms - 8) / kLanes : 0;
  double z[kLanes];
  z[0] = SecondDifference(y, 0, m);
  for (int v = 1; v < kLanes; ++v) z[v] = groups > 0 ? z[v - 1] + StepOf(y, v - 1, m) : 0.0;
  double total = 0.0;
  std::vector<double> e(static_cast<size_t>(kGroupBlock * kLanes + kLanes));
  std::vector<double> e2(e.size());
  for (int64_t g0 = 0; g0 < groups; g0 += kGroupBlock) {
    const int64_t g1 = std::min(groups, g0 + kGroupBlock);
    const int64_t len = (g1 - g0) * kLanes;  // e8 wanted at 0..len-1
    const int64_t base = g0 * kLanes;
    const T* r = y + base;
    double* ep = e.data();
    double* e2p = e2.data();
    for (int64_t u = 0; u < len + kLanes - 1; ++u) {
      ep[u] = (static_cast<double>(r[u + m2]) + static_cast<double>(r[u])) -
              2.0 * static_cast<double>(r[u + m]);
    }
    // Window sums of eight by doubling: pairs and fours here, eights as the loop below reads.
    for (int64_t u = 0; u < len + 6; ++u) e2p[u] = ep[u] + ep[u + 1];
    for (int64_t u = 0; u < len + 4; ++u) ep[u] = e2p[u] + e2p[u + 2];
    // Eight z in two vectors of four (two registers each where there is no AVX).
    V4 za;
    V4 zb;
    std::memcpy(&za, z, sizeof za);
    std::memcpy(&zb, z + 4, sizeof zb);
    V4 ba = {0, 0, 0, 0};
    V4 bb = {0, 0, 0, 0};
    V4 f0;
    std::memcpy(&f0, ep, sizeof f0);
    for (int64_t u = 0; u < len; u += kLanes) {
      V4 f1;
      V4 f2;
      std::memcpy(&f1, ep + u + 4, sizeof f1);
      std::memcpy(&f2, ep + u + 8, sizeof f2);
      const V4 ea = f0 + f1;
      const V4 eb = f1 + f2;
      f0 = f2;
      ba += za * za;
      bb += zb * zb;
      za += ea;
      zb += eb;
    }
    std::memcpy(z, &za, sizeof za);
    std::memcpy(z + 4, &zb, sizeof zb);
    const V4 b = ba + bb;
    total += (b[0] + b[1]) + (b[2] + b[3]);
  }
  // The rest one by one, from z at index 8 groups.
  double zt = z[0];
  double rest = 0.0;
  for (int64_t i = groups * kLanes; i < terms; ++i) {
    if (i > groups * kLanes) zt += StepOf(y, i - 1, m);
    rest += zt * zt;
  }
  return total + rest;
}

void TakeMean(PlainLevel& l, double mean) {
  if (l.has_last) {
    const double d = mean - l.last_mean;
    l.sum_squares += d * d;
    ++l.diffs;
  }
  l.last_mean = mean;
  l.has_last = true;
}

template <typename T>
void PlainPass(const T* y, int64_t n, std::vector<PlainLevel>& levels) {
  const int top = static_cast<int>(levels.size());
  std::vector<double> a(static_cast<size_t>(kChunk));
  std::vector<double> b(static_cast<size_t>(kChunk / 2));
  for (int64_t c0 = 0; c0 < n; c0 += kChunk) {
    const int64_t len = std::min(kChunk, n - c0);
    int64_t count = len;
    for (int64_t i = 0; i < len; ++i) a[static_cast<size_t>(i)] = static_cast<double>(y[c0 + i]);
    // Within the chunk: level k's block sums from level k-1's, pairwise.
    for (int k = 0; k < std::min(top, kChunkLevels + 1) && count > 0; ++k) {
      PlainLevel& l = levels[static_cast<size_t>(k)];
      const double inv = 1.0 / static_cast<double>(int64_t{1} << k);
      TakeMean(l, a[0] * inv);
      // The chunk's own differences of sums, scaled once: a loop that vectorises.
      double sq = 0.0;
      const double* ap = a.data();
      for (int64_t i = 1; i < count; ++i) {
        const double d = ap[i] - ap[i - 1];
        sq += d * d;
      }
      l.sum_squares += sq * inv * inv;
      l.diffs += count - 1;
      l.last_mean = ap[count - 1] * inv;
      if (k == kChunkLevels) break;
      const int64_t next = count / 2;
      for (int64_t i = 0; i < next; ++i) {
        b[static_cast<size_t>(i)] =
            a[static_cast<size_t>(2 * i)] + a[static_cast<size_t>(2 * i + 1)];
      }
      std::copy(b.begin(), b.begin() + next, a.begin());
      count = next;
    }
    // Blocks longer than a chunk: a whole chunk's sum climbs the levels above it in pairs.
    if (len < kChunk || top <= kChunkLevels + 1) continue;
    double carry = a[0];
    for (int k = kChunkLevels; k + 1 < top; ++k) {
      PlainLevel& l = levels[static_cast<size_t>(k)];
      if (!l.has_pending) {
        l.pending = carry;
        l.has_pending = true;
        break;
      }
      carry += l.pending;
      l.has_pending = false;
      TakeMean(levels[static_cast<size_t>(k + 1)],
               carry / static_cast<double>(int64_t{1} << (k + 1)));
    }
  }
}

template <typename T>
void Passes(const T* y, int64_t n, int octaves, AllanSums& out) {
  out.overlapping.assign(static_cast<size_t>(octaves), 0.0);
  out.plain.assign(static_cast<size_t>(octaves), PlainLevel{});
  PlainPass(y, n, out.plain);
  for (int k = 0; k < octaves; ++k) {
    out.overlapping[static_cast<size_t>(k)] = SumSquaredDifferences(y, n, int64_t{1} << k);
  }
}

}  // namespace

}  // namespace analysis::detail
