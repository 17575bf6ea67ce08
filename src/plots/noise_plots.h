#pragma once

#include <vector>

#include "analysis/allan.h"
#include "analysis/psd.h"
#include "toolkit/picture.h"

// The two noise plots drawn on a picture from the results of analysis/psd.h and
// analysis/allan.h: log-log axes over whole decades, the ASD trace, the Allan deviation with its
// 68 % error bars and the slope guide lines of its readouts. Geometry only: the window that
// shows them places its decade labels from LogLogFrame and names the window function and ENBW.

namespace plots {

// Whole decades 10^lo .. 10^hi (lo < hi) spanning the values drawn on one axis.
struct LogAxis {
  int lo = 0;
  int hi = 1;
};

// The smallest whole decades around [min, max] of the positive finite values; one decade when
// there are none.
LogAxis DecadesAround(const std::vector<double>& values);

// Where a value lands on the picture: x rightwards, y downwards, over the picture's scale.
struct LogLogFrame {
  LogAxis x;
  LogAxis y;
  float width = 0;
  float height = 0;
  float X(double v) const;
  float Y(double v) const;
};

// The ASD (scaled by `factor`, the unit shown per the record's unit) over bins 1..N/2: cleared,
// a dotted line per decade, the trace, the band's edges dotted, the floor as a solid line.
LogLogFrame DrawAsdPlot(tk::Picture& pic, const analysis::PsdResult& psd, double factor);

// The overlapping Allan deviation (times `factor`): cleared, the decade grid, a circle per
// octave with its 68 % bar, and the guides of the reached readouts: the -1/2 line through N at
// 1 s, the +1/2 line through K at 3 s, the -1 line through Q at sqrt(3) s and the level of the
// bias minimum, each dotted across the plot.
LogLogFrame DrawAllanPlot(tk::Picture& pic, const analysis::AllanResult& allan,
                          const analysis::AllanReadouts& readouts, double factor);

}  // namespace plots
