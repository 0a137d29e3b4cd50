#include "keys_plot.h"

#include <algorithm>
#include <cairo.h>
#include <cstdio>
#include <vector>

#include "audio/audio_source.h"

namespace svhost {

namespace {

constexpr int kWidth = 1200, kHeight = 400, kMargin = 20;

struct Rgb {
  double r, g, b;
};
const Rgb kRangeColours[] = {{0.95, 0.35, 0.25}, {0.3, 0.8, 0.35}, {0.3, 0.55, 0.95}};

// Minimum and maximum of the mixed channels in each pixel column.
void DrawWaveform(cairo_t* cr, AudioSource& audio, double from, double to) {
  const int rate = 44100;
  const int64_t first = int64_t(from * rate), last = int64_t(to * rate);
  const int64_t per_column = std::max<int64_t>(1, (last - first) / (kWidth - 2 * kMargin));
  std::vector<int16_t> block(size_t(per_column) * 2);
  const double mid = kHeight / 2.0, half = kHeight / 2.0 - kMargin;
  cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
  cairo_set_line_width(cr, 1.0);
  for (int x = 0; x < kWidth - 2 * kMargin; ++x) {
    audio.ReadStereo16(first + x * per_column, per_column, rate, block.data());
    int lo = 0, hi = 0;
    for (int64_t f = 0; f < per_column; ++f) {
      const int v = (block[size_t(2 * f)] + block[size_t(2 * f + 1)]) / 2;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    cairo_move_to(cr, kMargin + x + 0.5, mid - hi / 32768.0 * half);
    cairo_line_to(cr, kMargin + x + 0.5, mid - lo / 32768.0 * half + 1);
  }
  cairo_stroke(cr);
}

void DrawCurve(cairo_t* cr, const RangeKeys& rk, double from, double to) {
  const Rgb& c = kRangeColours[(rk.range - 1) % 3];
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
  cairo_set_line_width(cr, 2.0);
  const double span = rk.maximum - rk.minimum;
  bool first = true;
  for (const auto& k : rk.keys) {
    const double t = TimeToSeconds(k.time);
    const double v = k.value.empty() ? 0.0 : k.value[0];
    const double unit = span != 0 ? (v - rk.minimum) / span : 0.0;
    const double x = kMargin + (t - from) / (to - from) * (kWidth - 2 * kMargin);
    const double y = kHeight - kMargin - std::clamp(unit, -0.05, 1.05) * (kHeight - 2 * kMargin);
    if (first)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
    first = false;
  }
  cairo_stroke(cr);
}

} // namespace

void WriteKeysPlot(const std::string& path, AudioSource& audio, const KeysResult& result) {
  const double from = TimeToSeconds(result.workStart), to = TimeToSeconds(result.workEnd);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  cairo_paint(cr);
  if (to > from) {
    DrawWaveform(cr, audio, from, to);
    for (const auto& rk : result.ranges) DrawCurve(cr, rk, from, to);
  }
  cairo_destroy(cr);
  const std::string tmp = path + ".tmp";
  const cairo_status_t status = cairo_surface_write_to_png(surface, tmp.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    throw KeysError(path + ": cannot write the plot");
  }
}

} // namespace svhost
