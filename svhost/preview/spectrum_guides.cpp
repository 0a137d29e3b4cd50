/*
 * Turns Wavecrest's three range parameters on a layer into guides at the band edges the effect
 * measures. WavecrestBandGuides reads each range's active flag and its corners' x at the layer's
 * own time; SpectrumBandGuides maps those x values to bands by the spectrum's layout on a layer of
 * that size and puts a guide at the outer edge of each end band, on the level-0 line.
 */
#include "preview/spectrum_guides.h"

#include <cstdio>
#include <utility>

#include "host/host.h"
#include "keys/range_spec.h"
#include "project/fixed_point.h"
#include "project/param_names.h"
#include "suites/aegp_common.h"

namespace svhost {

namespace {

constexpr const char* kWavecrest = "sv Wavecrest";

// The spectrum's layout on a layer, as Wavecrest draws and reads it: band 0's
// left edge, the right edge past band 31, the level-0 line, a band's width.
struct BandLayout {
  int xMin, xMax, yMax;
  double bw;
};

BandLayout LayoutOf(int width, int height) {
  BandLayout l;
  l.xMin = int(0.1 * width);
  l.xMax = int(0.7 * width);
  l.yMax = int(0.9 * height);
  // For 1920 x 1080: xMin 192, xMax 1344, yMax 972, bw = 1152 * 0.03125 = 36.
  l.bw = (l.xMax - l.xMin) * 0.03125;
  return l;
}

// The band under x: x clamped to the spectrum, then whole bands from xMin.
int BandAt(double x, const BandLayout& l) {
  if (x < l.xMin) x = l.xMin;
  if (x > l.xMax - 1) x = l.xMax - 1;
  // With that layout x = 300 lies in band (300 - 192) / 36 = 3, and any x beyond the right edge
  // clamps to 1343, band 31.
  return int((x - l.xMin) / l.bw);
}

std::string Hz(int band) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f Hz", BandCentreHz(band));
  return text;
}

bool IsBand(int band) { return band >= 0 && band < kBandCount; }

} // namespace

std::vector<LayerGuide> SpectrumBandGuides(const std::array<SpectrumRange, 3>& ranges, int width, int height) {
  const BandLayout l = LayoutOf(width, height);
  std::vector<LayerGuide> guides;
  // A layer too narrow for any width per band, 1 pixel wide say (xMin and xMax both 0), gives no
  // guides instead of a division by zero in BandAt.
  if (!(l.bw > 0)) return guides;
  for (size_t r = 0; r < ranges.size(); ++r) {
    if (!ranges[r].active) continue;
    double xA = ranges[r].xA, xB = ranges[r].xB;
    // Corners may come in either order; after the swap the lower band is `lo`.
    if (xA > xB) std::swap(xA, xB);
    const int lo = BandAt(xA, l), hi = BandAt(xB, l);
    if (!IsBand(lo) || !IsBand(hi)) continue;
    const std::string range = "range " + std::to_string(r + 1);
    guides.push_back({l.xMin + lo * l.bw, double(l.yMax), range + " from " + Hz(lo)});
    // The right guide stands at the end of band `hi`: for x 300 and 500 in the layout above, lo =
    // 3 and hi = 8, giving guides at 192 + 3 * 36 = 300 and 192 + 9 * 36 = 516, both at y 972.
    guides.push_back({l.xMin + (hi + 1) * l.bw, double(l.yMax), range + " to " + Hz(hi)});
  }
  return guides;
}

std::vector<LayerGuide> WavecrestBandGuides(const Host& host, const Layer& layer, const A_Time& comp_time) {
  const EffectInstance* fx = nullptr;
  for (const auto& effect : layer.effects)
    if (effect->plugin->MatchName() == kWavecrest) fx = effect.get();
  if (fx == nullptr || layer.source == nullptr) return {};
  // Parameters are read at the layer's time, converted from composition time, so the layer's own
  // keyframes apply.
  const A_Time layer_time = CompToLayerTime(layer, comp_time);
  std::array<SpectrumRange, 3> ranges;
  for (size_t r = 0; r < ranges.size(); ++r) {
    const std::string prefix = "range" + std::to_string(r + 1);
    const PF_ParamDef active = host.ParamAt(*fx, ParamIndexNamed(kWavecrest, prefix + "Active"), layer_time);
    const PF_ParamDef a = host.ParamAt(*fx, ParamIndexNamed(kWavecrest, prefix + "CornerA"), layer_time);
    const PF_ParamDef b = host.ParamAt(*fx, ParamIndexNamed(kWavecrest, prefix + "CornerB"), layer_time);
    ranges[r] = {active.u.bd.value != 0, FromFixed(a.u.td.x_value), FromFixed(b.u.td.x_value)};
  }
  return SpectrumBandGuides(ranges, int(layer.source->width), int(layer.source->height));
}

} // namespace svhost
