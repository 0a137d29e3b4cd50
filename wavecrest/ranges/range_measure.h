// Range geometry and measurement on plain values: where a range's rectangle
// lies over the spectrum picture, and the one value it reads from the band
// levels.
#pragma once

#include "ranges/ranges.h"

namespace wavecrest {

// The spectrum area of a picture W x H pixels.
struct SpectrumArea {
  int xMin, xMax; // left edge of band 0, right edge of band 31
  int yMin, yMax; // the lines of level 1.0 and level 0.0
  double bw;      // width of one band
};

SpectrumArea SpectrumAreaOf(A_long W, A_long H);

// One range as set in the effect panel, corners in layer pixels.
struct RangeSetting {
  double xA, yA, xB, yB;
  int type; // RangeType
  bool active;
};

// The bands and level span a range covers. A band index that cannot be
// formed (a picture too narrow for the spectrum) comes out as -1.
RangeGeometry RangeGeometryOf(const SpectrumArea& area, const RangeSetting& range);

// The range's value from the 32 band levels: 0.0 when inactive or when its
// bands lie outside 0..31.
double MeasureRange(const RangeGeometry& geometry, const RangeSetting& range, const double levels[kBandCount]);

} // namespace wavecrest
