// `svhost keys --range` specifications: which bands and levels a range takes,
// how it measures, falls off and maps, and where its corner points go on the
// Wavecrest layer so that exactly those bands are selected.
//
//   bands=0-10,levels=0.3-0.75,type=average|peak|trigger,
//   falloff=instant|linear:0.5|exponential:0.5|none,out=0..100
//
// Instead of bands=, hz=40-120 takes the bands whose centre frequency lies
// from 40 to 120 Hz (both ends included); an interval that holds no band's
// centre is refused, naming the nearest bands.
//
// Every key is optional (defaults: bands 0-31, levels 0-1, average, instant,
// 0..100). For a trigger, levels=T (or the first number of a pair) is the
// threshold. levels=auto leaves the levels to be measured from the song
// (svhost keys: from the median to the 99th percentile of the range's level).
// `out` is one of the presets 0..100, 0..1, -1..+1, 0..360, -180..+180, or
// any custom pair A..B (or A-B). hz= takes its numbers with or without "Hz".
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace svhost {

struct KeysError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct RangeSpec {
  std::string text;
  int bandLo = 0, bandHi = 31;
  double levelLo = 0.0, levelHi = 1.0;
  bool levelsAuto = false; // levels=auto: the window is measured from the song
  int type = 1;            // 1 average, 2 peak, 3 trigger
  int falloff = 1;         // 1 instant, 2 linear, 3 exponential, 4 none
  double falloffTime = 0.5;
  int preset = 1; // 1..5 presets, 6 custom
  double customMin = 0.0, customMax = 100.0;
  std::string warning;           // input the range drops (a trigger's upper level)
  std::vector<std::string> keys; // the keys the text gives, in its order
  bool Gives(const std::string& key) const;
};

// Throws KeysError naming the specification and the part that is wrong; the
// message starts with `label` (by default "--range 'TEXT'").
RangeSpec ParseRangeSpec(const std::string& text, const std::string& label = "");

constexpr int kBandCount = 32;
// The centre frequency of Wavecrest's band `band` (0 to 31) in Hz: 20 Hz for
// band 0, each next band 1.240937761 times the last, multiplied out in
// doubles as the effect does.
double BandCentreHz(int band);
// The table `svhost keys --list-bands` prints: a heading, then one line per
// band with its number and centre frequency to two decimals.
std::string BandTable();

struct Corners {
  double xA, yA, xB, yB; // layer pixels
};

// Corner points selecting the spec's bands and levels on a width x height
// layer: each x in the middle of its band, each y at its level.
Corners CornersFor(const RangeSpec& spec, int width, int height);

} // namespace svhost
