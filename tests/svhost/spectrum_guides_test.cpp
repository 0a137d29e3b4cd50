// The guides a preview puts over Wavecrest's picture: each active range's
// band edges at the spectrum's level-0 line, named in hertz as
// `svhost keys --list-bands` prints the bands' centres.
#include <gtest/gtest.h>

#include "keys/range_spec.h"
#include "preview/spectrum_guides.h"
#include "project_fixture.h"

namespace {

using svhost::LayerGuide;
using svhost::SpectrumRange;

std::vector<std::string> Names(const std::vector<LayerGuide>& guides) {
  std::vector<std::string> names;
  for (const LayerGuide& g : guides) names.push_back(g.name);
  return names;
}

// On 1280 x 720 the bands lie from x = 128, 24 pixels each (band b from
// 128 + 24 b), and level 0 is row 648.
TEST(SpectrumBandGuides, NameEachActiveRangesBandEdgesInHertz) {
  const struct Case {
    const char* what;
    std::array<SpectrumRange, 3> ranges;
    int width, height;
    std::vector<std::string> names;
    std::vector<std::pair<double, double>> points;
  } kCases[] = {
      {"bands 4 to 8 (hz=40-120, corners in the bands' middles)",
       {{{true, 236, 332}, {}, {}}},
       1280,
       720,
       {"range 1 from 47.43 Hz", "range 1 to 112.47 Hz"},
       {{224, 648}, {344, 648}}},
      {"corners swapped, and on the bands' first and last pixels",
       {{{true, 343, 224}, {}, {}}},
       1280,
       720,
       {"range 1 from 47.43 Hz", "range 1 to 112.47 Hz"},
       {{224, 648}, {344, 648}}},
      {"corners beyond the spectrum are clamped to bands 0 and 31",
       {{{}, {true, -50, 5000}, {}}},
       1280,
       720,
       {"range 2 from 20.00 Hz", "range 2 to 16116.84 Hz"},
       {{128, 648}, {896, 648}}},
      {"one band; inactive ranges give none",
       {{{false, 236, 332}, {}, {true, 700, 700}}},
       1280,
       720,
       {"range 3 from 2866.03 Hz", "range 3 to 2866.03 Hz"},
       {{680, 648}, {704, 648}}},
      {"960 x 540: bands of 18 pixels from 96, level 0 at row 486",
       {{{true, 100, 120}, {true, 600, 700}, {}}},
       960,
       540,
       {"range 1 from 20.00 Hz", "range 1 to 24.82 Hz", "range 2 from 8433.93 Hz", "range 2 to 16116.84 Hz"},
       {{96, 486}, {132, 486}, {600, 486}, {672, 486}}},
      {"a layer too narrow for the layout", {{{true, 0, 0}, {}, {}}}, 1, 100, {}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::vector<LayerGuide> guides = svhost::SpectrumBandGuides(c.ranges, c.width, c.height);
    EXPECT_EQ(Names(guides), c.names);
    std::vector<std::pair<double, double>> points;
    for (const LayerGuide& g : guides) points.push_back({g.x, g.y});
    EXPECT_EQ(points, c.points);
  }
}

// The effect's parameters as a scenario sets them: the range text puts the
// corners, and the guides name the same bands it selected.
TEST(SpectrumBandGuides, ReadTheEffectsRangesOnTheLayer) {
  svtest::ProjectFixture f;
  f.solid->width = 1280;
  f.solid->height = 720;
  svhost::EffectInstance& fx = f.Apply(svtest::WavecrestPlugin());
  const svhost::RangeSpec spec = svhost::ParseRangeSpec("hz=40-120");
  const svhost::Corners c = svhost::CornersFor(spec, 1280, 720);
  f.Set(fx, 14, {c.xA, c.yA}); // range 1's corners (range 1 is active by default)
  f.Set(fx, 15, {c.xB, c.yB});
  f.Set(fx, 36, 1); // range 3 on, both corners over band 23 (x 680 to 703)
  f.Set(fx, 38, {700, 100});
  f.Set(fx, 39, {690, 600});
  const std::vector<LayerGuide> guides = svhost::WavecrestBandGuides(f.host, *f.layer, A_Time{0, 30});
  EXPECT_EQ(Names(guides), (std::vector<std::string>{"range 1 from 47.43 Hz", "range 1 to 112.47 Hz",
                                                     "range 3 from 2866.03 Hz", "range 3 to 2866.03 Hz"}));
}

TEST(SpectrumBandGuides, NoneOnALayerWithoutWavecrest) {
  svtest::ProjectFixture f;
  f.Apply(svtest::RipplefoldPlugin());
  EXPECT_TRUE(svhost::WavecrestBandGuides(f.host, *f.layer, A_Time{0, 30}).empty());
}

} // namespace
