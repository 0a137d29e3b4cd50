// The spectrum picture as pure drawing: band bars, captions, the level grid,
// the range rectangles and the three level meters with the preview falloff,
// drawn into an already cleared 8-bit frame. The host glue (render_spectrum)
// gathers the inputs and backs the colour and power functions.
#pragma once

#include <functional>

#include "param_ids.h"
#include "pf_effect.h"
#include "picture/raster_marks.h"
#include "ranges/ranges.h"
#include "sequence_data.h"
#include "spectrum/analyze_spectrum.h"

namespace wavecrest {

// Layout of the picture for a frame of width W and height H.
struct PictureGeometry {
  int xMin, xMax; // left edge of band 0, right edge of band 31
  int yMin, yMax; // rows of level 1 and level 0
  double bw;      // width of one band
  int plotHeight; // yMax - yMin
  int gridLeft, gridRight;
  double meterX[kRangeCount];
  int meterWidth;
};

PictureGeometry ComputePictureGeometry(int W, int H);

// What one frame of the picture shows.
struct PictureInput {
  double levels[kBandCount];    // band levels, band 0 lowest
  double measured[kRangeCount]; // range values as measured
  RangeGeometry ranges[kRangeCount];
  bool active[kRangeCount];
  int falloff[kRangeCount];        // FalloffMode
  double falloffTime[kRangeCount]; // seconds
  A_long currentTime;
  A_long timeStep;
  A_u_long timeScale;
};

struct PictureCallbacks {
  // Hue, lightness and saturation as PF_Fixed to an 8-bit pixel.
  std::function<PF_Pixel(PF_Fixed hue, PF_Fixed lightness, PF_Fixed saturation)> barColor;
  std::function<double(double x, double y)> pow;
};

// Draws bars, captions, grid, range rectangles and meters in that order, and
// advances the meter state in `meter` (lastLevel, then lastFrameTime).
void DrawSpectrumPicture(const RasterFrame& frame, const PictureInput& input, SpectrumSequenceData& meter,
                         const PictureCallbacks& callbacks);

} // namespace wavecrest
