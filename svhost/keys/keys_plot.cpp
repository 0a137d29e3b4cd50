#include "keys_plot.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_source.h"
#include "output/output_file.h"

namespace svhost {

namespace {

constexpr int kWidth = 1200, kHeight = 480;
constexpr double kFontSize = 12.0;

// Where the curves go: room on the left for each range's value scale, at
// the top for the title and legend, at the bottom for the time axis.
struct PlotArea {
  double left, top, right, bottom;
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
};

PlotArea AreaFor(size_t ranges) {
  return {16.0 + 56.0 * double(std::max<size_t>(ranges, 1)), 34.0 + 18.0 * double(ranges), kWidth - 20.0,
          kHeight - 40.0};
}

struct Rgb {
  double r, g, b;
};
const Rgb kRangeColours[] = {{0.95, 0.35, 0.25}, {0.3, 0.8, 0.35}, {0.3, 0.55, 0.95}};
const Rgb& RangeColour(const RangeKeys& rk) { return kRangeColours[(rk.range - 1) % 3]; }

// Minimum and maximum of the mixed channels in each pixel column.
void DrawWaveform(cairo_t* cr, const PlotArea& area, AudioSource& audio, double from, double to) {
  const int rate = 44100;
  const int columns = int(area.Width());
  const int64_t first = int64_t(from * rate), last = int64_t(to * rate);
  const int64_t per_column = std::max<int64_t>(1, (last - first) / columns);
  std::vector<int16_t> block(size_t(per_column) * 2);
  const double mid = (area.top + area.bottom) / 2.0, half = area.Height() / 2.0;
  cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
  cairo_set_line_width(cr, 1.0);
  for (int x = 0; x < columns; ++x) {
    audio.ReadStereo16(first + x * per_column, per_column, rate, block.data());
    int lo = 0, hi = 0;
    for (int64_t f = 0; f < per_column; ++f) {
      const int v = (block[size_t(2 * f)] + block[size_t(2 * f + 1)]) / 2;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    cairo_move_to(cr, area.left + x + 0.5, mid - hi / 32768.0 * half);
    cairo_line_to(cr, area.left + x + 0.5, mid - lo / 32768.0 * half + 1);
  }
  cairo_stroke(cr);
}

void DrawCurve(cairo_t* cr, const PlotArea& area, const RangeKeys& rk, double from, double to) {
  const Rgb& c = RangeColour(rk);
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
  cairo_set_line_width(cr, 2.0);
  const double span = rk.maximum - rk.minimum;
  bool first = true;
  for (const auto& k : rk.keys) {
    const double t = TimeToSeconds(k.time);
    const double v = k.value.empty() ? 0.0 : k.value[0];
    const double unit = span != 0 ? (v - rk.minimum) / span : 0.0;
    const double x = area.left + (t - from) / (to - from) * area.Width();
    const double y = area.bottom - std::clamp(unit, -0.05, 1.05) * area.Height();
    if (first)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
    first = false;
  }
  cairo_stroke(cr);
}

// A number as short as it reads: no trailing zeros.
std::string Short(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", std::fabs(v) < 1e-12 ? 0.0 : v);
  return text;
}

void ShowText(cairo_t* cr, double x, double y, const std::string& text, double align) {
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  cairo_move_to(cr, x - align * ext.x_advance, y);
  cairo_show_text(cr, text.c_str());
}

// A tick spacing of 1, 2 or 5 times a power of ten giving at most `most` ticks.
double TickStep(double span, int most) {
  const double raw = span / most;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= raw) return m * power;
  return 10.0 * power;
}

// The time axis: ticks and their times in seconds along the bottom.
void DrawTimeAxis(cairo_t* cr, const PlotArea& area, double from, double to) {
  const double step = TickStep(to - from, 10);
  cairo_set_line_width(cr, 1.0);
  for (double t = std::ceil(from / step) * step; t <= to + step * 1e-9; t += step) {
    const double x = std::round(area.left + (t - from) / (to - from) * area.Width()) + 0.5;
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
    cairo_move_to(cr, x, area.top);
    cairo_line_to(cr, x, area.bottom + 4);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    ShowText(cr, x, area.bottom + 18, Short(t) + " s", 0.5);
  }
}

// The value scale: gridlines at 0, 25, 50, 75 and 100 % of the output
// intervals, each labelled on the left with every range's value there, in
// the range's colour.
void DrawValueScale(cairo_t* cr, const PlotArea& area, const std::vector<RangeKeys>& ranges) {
  cairo_set_line_width(cr, 1.0);
  for (int i = 0; i <= 4; ++i) {
    const double unit = i / 4.0;
    const double y = std::round(area.bottom - unit * area.Height()) + 0.5;
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
    cairo_move_to(cr, area.left - 4, y);
    cairo_line_to(cr, area.right, y);
    cairo_stroke(cr);
    for (size_t r = 0; r < ranges.size(); ++r) {
      const Rgb& c = RangeColour(ranges[r]);
      cairo_set_source_rgb(cr, c.r, c.g, c.b);
      const double value = ranges[r].minimum + unit * (ranges[r].maximum - ranges[r].minimum);
      ShowText(cr, area.left - 8 - 56.0 * double(ranges.size() - 1 - r), y + 4, Short(value), 1.0);
    }
  }
}

const char* TypeName(int type) {
  static const char* const kNames[] = {"average", "peak", "trigger"};
  return type >= 1 && type <= 3 ? kNames[type - 1] : "?";
}

// "range 1: bands 0-6, levels 0-1, peak; output 0..100"
std::string LegendText(const RangeKeys& rk) {
  const RangeSpec& s = rk.spec;
  const std::string levels =
      s.type == 3 ? "threshold " + Short(s.levelLo) : "levels " + Short(s.levelLo) + "-" + Short(s.levelHi);
  return "range " + std::to_string(rk.range) + ": bands " + std::to_string(s.bandLo) + "-" + std::to_string(s.bandHi) +
         ", " + levels + ", " + TypeName(s.type) + "; output " + Short(rk.minimum) + ".." + Short(rk.maximum);
}

// The audio file's name as the title, and one legend line per range.
void DrawTitleAndLegend(cairo_t* cr, const KeysResult& result) {
  cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
  cairo_set_font_size(cr, kFontSize + 3);
  ShowText(cr, 16, 22, std::filesystem::path(result.audio).filename().string(), 0.0);
  cairo_set_font_size(cr, kFontSize);
  for (size_t r = 0; r < result.ranges.size(); ++r) {
    const Rgb& c = RangeColour(result.ranges[r]);
    const double y = 40 + 18.0 * double(r);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_rectangle(cr, 16, y - 9, 18, 4);
    cairo_fill(cr);
    ShowText(cr, 42, y - 3, LegendText(result.ranges[r]), 0.0);
  }
}

// The surface and context are owned, so that every error path releases them.
struct SurfaceRelease {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextRelease {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using ContextPtr = std::unique_ptr<cairo_t, ContextRelease>;

cairo_status_t WriteToOutput(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<OutputFile*>(closure);
  out->Stream().write(reinterpret_cast<const char*>(data), std::streamsize(length));
  return out->Stream() ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

} // namespace

void WriteKeysPlot(const std::string& path, AudioSource& audio, const KeysResult& result) {
  const double from = TimeToSeconds(result.workStart), to = TimeToSeconds(result.workEnd);
  const SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight));
  {
    const ContextPtr owned(cairo_create(surface.get()));
    cairo_t* cr = owned.get();
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kFontSize);
    const PlotArea area = AreaFor(result.ranges.size());
    DrawTitleAndLegend(cr, result);
    if (to > from) {
      DrawValueScale(cr, area, result.ranges);
      DrawTimeAxis(cr, area, from, to);
      DrawWaveform(cr, area, audio, from, to);
      for (const auto& rk : result.ranges) DrawCurve(cr, area, rk, from, to);
    }
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
      throw KeysError(path + ": cannot draw the plot: " + cairo_status_to_string(cairo_status(cr)));
  }
  OutputFile out(path);
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface.get(), WriteToOutput, &out);
  if (status != CAIRO_STATUS_SUCCESS) {
    if (!out.Stream()) out.Commit(); // throws the system's reason for the failed write
    throw KeysError(path + ": cannot write the plot: " + cairo_status_to_string(status));
  }
  out.Commit();
}

} // namespace svhost
