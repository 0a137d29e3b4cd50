// A picture of the output curves over the audio's waveform.
#pragma once

#include <optional>
#include <string>

#include "keys_output.h"

namespace svhost {

class AudioSource;

// The stretch of time a plot shows, in seconds; unset ends are the work
// area's. It changes the picture only, never the keyframes.
struct PlotSpan {
  std::optional<double> from, to;
};

// A range's legend line: "range 1: bands 0-6 (20-73 Hz), levels 0-1, peak,
// falloff none (adds each step's value up); output 0..100".
std::string PlotLegendText(const RangeKeys& range);

// How a plot of `seconds` is cut into rows: one a minute, the last one as
// long as the others so that one second is as wide in every row.
int PlotRows(double seconds);
// The height in pixels of a plot of `rows` rows and `ranges` ranges.
int PlotHeight(int rows, size_t ranges);

// Draws the work area's waveform (grey) and each range's keyframes (one
// colour per range, scaled to its output interval) into a PNG, with the audio
// file's name as the title, a legend naming each range (bands, levels, type,
// output interval) in its colour, a time axis in seconds and a value scale
// giving each range's values at 0, 25, 50, 75 and 100 % of its interval.
// It shows `span` (the work area by default); a span longer than a minute is
// drawn in rows of a minute each, one under the other, each with its own time
// axis. Writes as an OutputFile; throws KeysError or OutputError naming the
// file, and KeysError for a span that does not lie inside the work area.
// Throws KeysError when `span` does not lie inside the audio or ends before
// it starts: checked before any output is written, so that a refused
// command changes no file.
void CheckPlotSpan(const AudioSource& audio, const KeysResult& result, const PlotSpan& span);

void WriteKeysPlot(const std::string& path, AudioSource& audio, const KeysResult& result, const PlotSpan& span = {});

} // namespace svhost
