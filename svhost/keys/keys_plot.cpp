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
// Rows of a long plot: each row's curves, then room for its time axis.
constexpr double kRowPlot = 160.0, kAxisRoom = 40.0;
constexpr double kSecondsPerRow = 60.0;
constexpr int kMaxRows = 30;

// Where the curves go: room on the left for each range's value scale, at
// the top for the title and legend, at the bottom for the time axis.
struct PlotArea {
  double left, top, right, bottom;
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
};

double HeaderHeight(size_t ranges) { return 34.0 + 18.0 * double(ranges); }
double LeftMargin(size_t ranges) { return 16.0 + 56.0 * double(std::max<size_t>(ranges, 1)); }

// Whole minutes a row: one, or more when a minute a row would pass kMaxRows.
double RowSeconds(double seconds) {
  if (seconds <= kSecondsPerRow) return seconds;
  return kSecondsPerRow * std::ceil(seconds / (kSecondsPerRow * kMaxRows));
}

// Row `row` of a plot of `rows` rows: a single row fills the picture as it
// always has; rows of a long plot are kRowPlot high, one under the other.
PlotArea RowArea(size_t ranges, int rows, int row) {
  const double top = HeaderHeight(ranges);
  if (rows == 1) return {LeftMargin(ranges), top, kWidth - 20.0, kHeight - kAxisRoom};
  const double row_top = top + row * (kRowPlot + kAxisRoom);
  return {LeftMargin(ranges), row_top, kWidth - 20.0, row_top + kRowPlot};
}

struct Rgb {
  double r, g, b;
};
const Rgb kRangeColours[] = {{0.95, 0.35, 0.25}, {0.3, 0.8, 0.35}, {0.3, 0.55, 0.95}};
const Rgb& RangeColour(const RangeKeys& rk) { return kRangeColours[(rk.range - 1) % 3]; }

// Seconds to the x of the row showing [from, from + seconds) in `area`.
struct TimeScale {
  double from, seconds;
  double X(const PlotArea& area, double t) const { return area.left + (t - from) / seconds * area.Width(); }
};

// Minimum and maximum of the mixed channels in each pixel column, from
// `from` to `to` seconds; column x holds the frames from x's share of the
// row to the next one's, so that no drift builds up along a long row.
void DrawWaveform(cairo_t* cr, const PlotArea& area, AudioSource& audio, const TimeScale& scale, double to) {
  const int rate = 44100;
  const int columns = int(std::floor(area.Width() * std::min(1.0, (to - scale.from) / scale.seconds)));
  const double first = scale.from * rate, per_column = scale.seconds * rate / area.Width();
  std::vector<int16_t> block(size_t(2 * (std::ceil(per_column) + 1)));
  const double mid = (area.top + area.bottom) / 2.0, half = area.Height() / 2.0;
  cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
  cairo_set_line_width(cr, 1.0);
  for (int x = 0; x < columns; ++x) {
    const int64_t begin = int64_t(std::floor(first + x * per_column));
    const int64_t count = std::max<int64_t>(1, int64_t(std::floor(first + (x + 1) * per_column)) - begin);
    if (size_t(2 * count) > block.size()) block.resize(size_t(2 * count));
    audio.ReadStereo16(begin, count, rate, block.data());
    int lo = 0, hi = 0;
    for (int64_t f = 0; f < count; ++f) {
      const int v = (block[size_t(2 * f)] + block[size_t(2 * f + 1)]) / 2;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    cairo_move_to(cr, area.left + x + 0.5, mid - hi / 32768.0 * half);
    cairo_line_to(cr, area.left + x + 0.5, mid - lo / 32768.0 * half + 1);
  }
  cairo_stroke(cr);
}

// The curve, clipped to the row's frame up to `to`: a value outside the
// output interval (an accumulating falloff passes it) runs along the frame's
// edge, never over the legend or the next row.
void DrawCurve(cairo_t* cr, const PlotArea& area, const RangeKeys& rk, const TimeScale& scale, double to) {
  cairo_save(cr);
  cairo_rectangle(cr, area.left, area.top, scale.X(area, to) - area.left, area.Height());
  cairo_clip(cr);
  const Rgb& c = RangeColour(rk);
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
  cairo_set_line_width(cr, 2.0);
  const double span = rk.maximum - rk.minimum;
  bool first = true;
  for (const auto& k : rk.keys) {
    const double t = TimeToSeconds(k.time);
    const double v = k.value.empty() ? 0.0 : k.value[0];
    const double unit = span != 0 ? (v - rk.minimum) / span : 0.0;
    const double x = scale.X(area, t);
    const double y = area.bottom - std::clamp(unit, 0.0, 1.0) * area.Height();
    if (first)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
    first = false;
  }
  cairo_stroke(cr);
  cairo_restore(cr);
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

std::string Hz(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", v);
  return text;
}

// A tick's time: seconds ("12.5 s"), or minutes and seconds ("2:30") on
// rows of a minute or more.
std::string TimeLabel(double t, double row_seconds) {
  if (row_seconds < kSecondsPerRow) return Short(t) + " s";
  const long whole = std::lround(t);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

// A tick spacing of 1, 2 or 5 times a power of ten giving at most `most` ticks.
double TickStep(double span, int most) {
  const double raw = span / most;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= raw) return m * power;
  return 10.0 * power;
}

// The time axis: ticks and their times in seconds along the bottom, up to
// `to`.
void DrawTimeAxis(cairo_t* cr, const PlotArea& area, const TimeScale& scale, double to) {
  const double step = TickStep(scale.seconds, 10);
  cairo_set_line_width(cr, 1.0);
  for (double t = std::ceil(scale.from / step) * step; t <= to + step * 1e-9; t += step) {
    const double x = std::round(scale.X(area, t)) + 0.5;
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
    cairo_move_to(cr, x, area.top);
    cairo_line_to(cr, x, area.bottom + 4);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    ShowText(cr, x, area.bottom + 18, TimeLabel(t, scale.seconds), 0.5);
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

// "falloff instant", "falloff linear 0.5 s", "falloff none (adds up)".
std::string FalloffName(const RangeSpec& s) {
  switch (s.falloff) {
    case 2: return "falloff linear " + Short(s.falloffTime) + " s";
    case 3: return "falloff exponential " + Short(s.falloffTime) + " s";
    case 4: return "falloff none (adds each step's value up)";
    default: return "falloff instant";
  }
}

// "range 1: bands 0-6 (20-73 Hz), levels 0-1, peak, falloff instant;
// output 0..100"
std::string LegendText(const RangeKeys& rk) {
  const RangeSpec& s = rk.spec;
  const std::string levels =
      s.type == 3 ? "threshold " + Short(s.levelLo) : "levels " + Short(s.levelLo) + "-" + Short(s.levelHi);
  return "range " + std::to_string(rk.range) + ": bands " + std::to_string(s.bandLo) + "-" + std::to_string(s.bandHi) +
         " (" + Hz(BandCentreHz(s.bandLo)) + "-" + Hz(BandCentreHz(s.bandHi)) + " Hz), " + levels + ", " +
         TypeName(s.type) + ", " + FalloffName(s) + "; output " + Short(rk.minimum) + ".." + Short(rk.maximum);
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

std::string PlotLegendText(const RangeKeys& range) { return LegendText(range); }

int PlotRows(double seconds) {
  const double row = RowSeconds(seconds);
  return row <= 0 ? 1 : std::max(1, int(std::ceil(seconds / row - 1e-9)));
}

int PlotHeight(int rows, size_t ranges) {
  return rows == 1 ? kHeight : int(HeaderHeight(ranges) + rows * (kRowPlot + kAxisRoom));
}

void CheckPlotSpan(const AudioSource& audio, const KeysResult& result, const PlotSpan& span) {
  const double from = span.from.value_or(TimeToSeconds(result.workStart));
  const double to = span.to.value_or(TimeToSeconds(result.workEnd));
  if (!(from >= 0 && from < to && to <= audio.DurationSeconds() + 1e-9))
    throw KeysError("--plot-from/--plot-to: the plot must lie inside the audio (0 to " +
                    std::to_string(audio.DurationSeconds()) + " s) and end after it starts");
}

void WriteKeysPlot(const std::string& path, AudioSource& audio, const KeysResult& result, const PlotSpan& span) {
  CheckPlotSpan(audio, result, span);
  const double from = span.from.value_or(TimeToSeconds(result.workStart));
  const double to = span.to.value_or(TimeToSeconds(result.workEnd));
  const int rows = PlotRows(to - from);
  const double row_seconds = RowSeconds(to - from);
  const SurfacePtr surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, PlotHeight(rows, result.ranges.size())));
  {
    const ContextPtr owned(cairo_create(surface.get()));
    cairo_t* cr = owned.get();
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kFontSize);
    DrawTitleAndLegend(cr, result);
    for (int row = 0; row < rows; ++row) {
      const PlotArea area = RowArea(result.ranges.size(), rows, row);
      const TimeScale scale{from + row * row_seconds, row_seconds};
      const double row_to = std::min(to, scale.from + row_seconds);
      DrawValueScale(cr, area, result.ranges);
      DrawTimeAxis(cr, area, scale, row_to);
      DrawWaveform(cr, area, audio, scale, row_to);
      for (const auto& rk : result.ranges) DrawCurve(cr, area, rk, scale, row_to);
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
