// Guides a preview puts over a layer that carries Wavecrest: the band edges
// of each active range, named in hertz, so that a designer reads where a
// range sits in frequency on the effect's own (unlabelled) picture.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "project/model.h"

namespace svhost {

class Host;

// A guide on a layer: its point in layer pixels and its name.
struct LayerGuide {
  double x = 0.0, y = 0.0;
  std::string name;
};

// A range as the effect's parameters give it: whether it is measured and the
// x of its two corners in layer pixels.
struct SpectrumRange {
  bool active = false;
  double xA = 0.0, xB = 0.0;
};

// For each active range whose corners fall on bands (as the effect reads
// them on a width x height layer: each x clamped to the spectrum, the band
// under it), two guides on the spectrum's level-0 line: at the left edge of
// its lowest band, "range N from F Hz", and at the right edge of its highest,
// "range N to F Hz", F the band's centre frequency to two decimals as
// `svhost keys --list-bands` prints it. Ranges in order, none for a layer
// too narrow to hold the 32 bands' layout.
std::vector<LayerGuide> SpectrumBandGuides(const std::array<SpectrumRange, 3>& ranges, int width, int height);

// The guides above for the last Wavecrest effect on `layer`, from its
// parameters at `comp_time` (keyframes and all); none on a layer without it.
std::vector<LayerGuide> WavecrestBandGuides(const Host& host, const Layer& layer, const A_Time& comp_time);

} // namespace svhost
