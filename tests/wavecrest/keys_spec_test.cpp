// `svhost keys` range specifications: parsing, and corner points that select
// exactly the bands and levels asked for when the effect measures them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "host/callbacks.h"
#include "keys/range_spec.h"
#include "ranges/range_measure.h"

using svhost::KeysError;
using svhost::ParseRangeSpec;
using svhost::RangeSpec;

TEST(KeysRangeSpec, ParsesEveryKey) {
  // bands= and levels= fill the low and high fields; type and falloff become popup numbers, peak 2
  // and exponential 3, with the time after the colon; out=-180..+180 names preset 5.
  RangeSpec s = ParseRangeSpec("bands=3-12,levels=0.25-0.8,type=peak,falloff=exponential:0.75,out=-180..+180");
  EXPECT_EQ(s.bandLo, 3);
  EXPECT_EQ(s.bandHi, 12);
  EXPECT_EQ(s.levelLo, 0.25);
  EXPECT_EQ(s.levelHi, 0.8);
  EXPECT_EQ(s.type, 2);
  EXPECT_EQ(s.falloff, 3);
  EXPECT_EQ(s.falloffTime, 0.75);
  EXPECT_EQ(s.preset, 5);

  // Keys may come in any order; out= with numbers matching no preset gives preset 6 with customMin
  // and customMax, and a single levels value sets both ends.
  RangeSpec custom = ParseRangeSpec("out=-20..35.5,falloff=none,type=trigger,levels=0.6");
  EXPECT_EQ(custom.preset, 6);
  EXPECT_EQ(custom.customMin, -20);
  EXPECT_EQ(custom.customMax, 35.5);
  EXPECT_EQ(custom.levelLo, 0.6);
  EXPECT_EQ(custom.levelHi, 0.6);

  // Without bands= or hz= the range spans bands 0 to 31, and without out= the preset is 1, the
  // same as out=0..100 further down.
  RangeSpec defaults = ParseRangeSpec("type=average");
  EXPECT_EQ(defaults.bandLo, 0);
  EXPECT_EQ(defaults.bandHi, 31);
  EXPECT_EQ(defaults.preset, 1);
}

TEST(KeysRangeSpec, RefusesWithTheOffendingPart) {
  // Each message quotes the whole spec, then the key at fault, then the rule it broke; an unknown
  // key and bands given twice are reported without a key prefix.
  struct Case {
    const char* spec;
    const char* message;
  } cases[] = {
      {"bands=5-40", "--range 'bands=5-40': bands: bands are whole numbers from 0 to 31, low first"},
      {"bands=9-3", "--range 'bands=9-3': bands: bands are whole numbers from 0 to 31, low first"},
      {"levels=0.2-1.5", "--range 'levels=0.2-1.5': levels: levels lie from 0 to 1, low first"},
      {"type=loud", "--range 'type=loud': type: type is average, peak or trigger"},
      {"falloff=linear",
       "--range 'falloff=linear': falloff: linear and exponential take a time (linear:0.5); instant and none take none"},
      {"falloff=exponential:x", "--range 'falloff=exponential:x': falloff: 'x' is not a number"},
      {"out=1..", "--range 'out=1..': out: '' is not a number"},
      {"colour=red", "--range 'colour=red': 'colour=red' is not one of bands=, hz=, levels=, type=, falloff=, out="},
      {"hz=31-38",
       "--range 'hz=31-38': hz: no band's centre lies from 31 to 38 Hz (the nearest: band 2 at 30.80 Hz and band 3 "
       "at 38.22 Hz; svhost keys --list-bands lists them all)"},
      {"hz=17000-20000",
       "--range 'hz=17000-20000': hz: no band's centre lies from 17000 to 20000 Hz (the nearest: band 31 at "
       "16116.84 Hz; svhost keys --list-bands lists them all)"},
      {"hz=120-40", "--range 'hz=120-40': hz: frequencies are Hz from 0, low first"},
      {"hz=100", "--range 'hz=100': hz: expected two numbers as A-B"},
      {"bands=1-2,hz=40-120", "--range 'bands=1-2,hz=40-120': give the bands once, by bands= or by hz="},
  };
  for (const auto& c : cases) {
    // ADD_FAILURE marks a spec that parses; an exception of any type other than KeysError escapes
    // the loop and fails the test.
    try {
      ParseRangeSpec(c.spec);
      ADD_FAILURE() << c.spec << " accepted";
    } catch (const KeysError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// hz=LOW-HIGH: the bands whose centre frequency lies in the interval, both
// ends included (centres: band 3 38.22 Hz, 4 47.43, 8 112.47, 9 139.566).
TEST(KeysRangeSpec, HzTakesTheBandsWhoseCentreLiesInTheInterval) {
  // From the centres above: 40 to 120 Hz skips band 3 (38.22) and band 9 (139.57) and keeps 4 to
  // 8; 20-20 holds band 0's centre of exactly 20 Hz; 38.3-139.5 stops just short of band 9 at
  // 139.566; exponent notation is read too.
  const struct {
    const char* spec;
    int lo, hi;
  } cases[] = {
      {"hz=40-120", 4, 8},
      {"hz=20-20", 0, 0},
      {"hz=139.56-139.57", 9, 9},
      {"hz=0-100000", 0, 31},
      {"hz=38.3-139.5", 4, 8},
      {"hz=16000-20000,type=peak", 31, 31},
      {"type=trigger,hz=1e2-2e2", 8, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    const RangeSpec spec = ParseRangeSpec(c.spec);
    EXPECT_EQ(spec.bandLo, c.lo);
    EXPECT_EQ(spec.bandHi, c.hi);
  }
}

// The table --list-bands prints, against the centres worked out by hand.
TEST(KeysRangeSpec, BandTableGivesEachBandsCentre) {
  const std::string table = svhost::BandTable();
  EXPECT_EQ(table.rfind("band  centre (Hz)\n", 0), 0u) << table;
  // 33 newlines: the header line plus one line for each of the 32 bands.
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 33);
  // Each expected row is bracketed by newlines, so it must match a whole line: band number and
  // centre right-aligned, the centre to two decimals.
  for (const char* line :
       {"\n   0        20.00\n", "\n   9       139.57\n", "\n  13       330.96\n", "\n  19      1208.59\n",
        "\n  23      2866.03\n", "\n  28      8433.93\n", "\n  31     16116.84\n"})
    EXPECT_NE(table.find(line), std::string::npos) << line;
}

TEST(KeysRangeSpec, CornersSelectExactlyTheBandsAndLevels) {
  const char* specs[] = {"bands=0-10,levels=0.3-0.75", "bands=31-31,levels=0-1", "bands=7-19,levels=0.5-0.5",
                         "bands=0-31,levels=0.125-0.875,type=peak", "bands=12-14,levels=0.4,type=trigger"};
  for (const char* text : specs) {
    SCOPED_TRACE(text);
    const RangeSpec spec = ParseRangeSpec(text);
    // Corners for a 1920 × 1080 layer, measured back by the effect's own geometry: the round trip
    // must give the very bands asked for and the levels to within 1e-7.
    const svhost::Corners c = svhost::CornersFor(spec, 1920, 1080);
    // The effect reads the corners as 16.16 values, as the host stores points.
    auto fixed = [](double v) { return svhost::FromFixed(svhost::ToFixed(v)); };
    const wavecrest::RangeSetting setting{fixed(c.xA), fixed(c.yA), fixed(c.xB), fixed(c.yB), spec.type, true};
    const wavecrest::RangeGeometry g = wavecrest::RangeGeometryOf(wavecrest::SpectrumAreaOf(1920, 1080), setting);
    EXPECT_EQ(g.bandLo, spec.bandLo);
    EXPECT_EQ(g.bandHi, spec.bandHi);
    EXPECT_NEAR(g.levelLo, spec.levelLo, 1e-7);
    EXPECT_NEAR(g.levelHi, spec.levelHi, 1e-7);
  }
}

// out= takes A-B as hz= and levels= do, beside A..B and the presets; hz=
// takes its numbers with "Hz"; levels=auto leaves the window to the song.
TEST(KeysRangeSpec, DashedOutputsHertzUnitsAndAutoLevels) {
  // In A-B a dash right after a number separates the two and a dash before a number is its sign:
  // -1-1 is -1 to 1, -180--90 is -180 to -90; the dashed form always gives preset 6, while 0..100
  // maps to preset 1.
  const struct {
    const char* spec;
    int preset;
    double lo, hi;
  } outs[] = {
      {"out=0-100", 6, 0, 100},      {"out=-1-1", 6, -1, 1},    {"out=-180--90", 6, -180, -90},
      {"out=2.5-1e3", 6, 2.5, 1000}, {"out=0..100", 1, 0, 100}, {"out=-20..35.5", 6, -20, 35.5},
  };
  for (const auto& c : outs) {
    SCOPED_TRACE(c.spec);
    const RangeSpec s = ParseRangeSpec(c.spec);
    EXPECT_EQ(s.preset, c.preset);
    if (c.preset == 6) {
      EXPECT_EQ(s.customMin, c.lo);
      EXPECT_EQ(s.customMax, c.hi);
    }
  }
  // The Hz unit may be written in any case, on either number or both.
  for (const char* text : {"hz=40-120Hz", "hz=40Hz-120Hz", "hz=40hz-120HZ"}) {
    SCOPED_TRACE(text);
    const RangeSpec s = ParseRangeSpec(text);
    EXPECT_EQ(s.bandLo, 4);
    EXPECT_EQ(s.bandHi, 8);
  }
  const RangeSpec automatic = ParseRangeSpec("hz=40-120,levels=auto,type=peak");
  EXPECT_TRUE(automatic.levelsAuto);
  // Gives reports whether the spec named a key: type here, but not out.
  EXPECT_TRUE(automatic.Gives("type"));
  EXPECT_FALSE(automatic.Gives("out"));
  EXPECT_FALSE(ParseRangeSpec("levels=0.2-0.3").levelsAuto);
  // A single out= number, a unit other than Hz and any levels word but auto are refused.
  for (const char* bad : {"out=5", "hz=40-120kHz", "levels=automatic"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ParseRangeSpec(bad), KeysError);
  }
}
