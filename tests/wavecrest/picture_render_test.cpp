// Wavecrest's spectrum picture rendered through the host: the render the
// host sends, the worlds it hands over, the preview falloff across frames and
// the reduced preview resolution. PictureRender sets no audio layer, so every
// band and range measures 0; ReducedPicture plays a sweep.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>

#include "audio/audio_source.h"
#include "audio/wav_writer.h"
#include "param_ids.h"
#include "project_fixture.h"
#include "render/effect_frame.h"
#include "render/png_file.h"
#include "scenario_run.h"
#include "sequence_data.h"

namespace {

using svhost::HostWorld;
using wavecrest::SpectrumSequenceData;

// A pixel's bytes in memory order (alpha, red, green, blue), for comparing
// and printing.
std::array<int, 4> Bytes(const PF_Pixel& p) { return {p.alpha, p.red, p.green, p.blue}; }

// Wavecrest on a 1000 x 500 solid layer, rendered in-process.
struct PictureRender : ::testing::Test {
  PictureRender() {
    f.solid->width = 1000;
    f.solid->height = 500;
    fx = &f.Apply(svtest::WavecrestPlugin());
  }

  HostWorld RenderFrame(int64_t frame, svhost::PreviewResolution res = {}) {
    f.host.SetCurrentTime(svhost::FrameToTime(frame, f.comp->rate));
    std::optional<HostWorld> world = svhost::RenderEffectFrame(f.host, *fx, res);
    EXPECT_TRUE(world) << "the render failed";
    return world ? std::move(*world) : HostWorld(1, 1);
  }

  // Expects blue and alpha 255 along `row` from `left` to `right`, except
  // alpha at the columns in `dimmed`, halved once by a range box's ring.
  static void ExpectGridRow(const HostWorld& w, A_long row, A_long left, A_long right,
                            const std::vector<A_long>& dimmed = {}) {
    for (A_long x = left; x <= right; ++x) {
      const bool ring = std::find(dimmed.begin(), dimmed.end(), x) != dimmed.end();
      ASSERT_EQ(w.At(x, row).blue, 255) << "row " << row << " column " << x;
      ASSERT_EQ(w.At(x, row).alpha, ring ? 127 : 255) << "row " << row << " column " << x;
    }
  }

  svtest::ProjectFixture f;
  svhost::EffectInstance* fx = nullptr;
};

TEST_F(PictureRender, GridCaptionsRangeBoxAndEmptyMeters) {
  const HostWorld w = RenderFrame(0);
  ASSERT_EQ(w.width(), 1000);
  ASSERT_EQ(w.height(), 500);
  EXPECT_TRUE(f.host.messages().List().empty());

  // Range 1's box (left 100, right 305, top 150, bottom 325) has rings at
  // columns 99, 101, 304 and 306 where grid rows 197 and 273 cross it.
  for (A_long row : {50, 52, 55, 59, 65, 75, 90, 112, 146, 388, 450}) ExpectGridRow(w, row, 50, 950);
  for (A_long row : {197, 273}) ExpectGridRow(w, row, 50, 950, {99, 101, 304, 306});

  const struct {
    A_long x, y;
    PF_Pixel pixel;
  } pixels[] = {
      {49, 75, {0, 0, 0, 0}},         {951, 75, {0, 0, 0, 0}},      // grid ends at columns 50 and 950
      {60, 60, {0, 0, 0, 0}},         {400, 300, {0, 0, 0, 0}},     // cleared between the marks
      {700, 300, {255, 0, 0, 255}},   {100, 400, {255, 0, 0, 255}}, // columns xMax and xMin
      {700, 49, {0, 0, 0, 0}},        {700, 451, {0, 0, 0, 0}},
      {200, 150, {255, 0, 255, 0}},   {305, 250, {255, 0, 255, 0}},   // range box: green marks
      {100, 197, {255, 0, 255, 255}}, {200, 197, {255, 0, 0, 255}},   // box on a grid row, grid inside it
      {99, 197, {127, 0, 0, 255}},    {306, 273, {127, 0, 0, 255}},   // its rings halve the grid's alpha
      {800, 300, {255, 0, 100, 0}},   {817, 450, {255, 0, 100, 255}}, // meter 1: zero bar, dim column
      {808, 50, {255, 0, 100, 255}},  {818, 300, {0, 0, 0, 0}},       // 18 pixels wide
      {850, 300, {0, 0, 0, 0}},       {900, 300, {0, 0, 0, 0}},       // ranges 2 and 3 are off
      {101, 42, {255, 0, 255, 0}},    {103, 42, {255, 0, 255, 0}},    // caption at (100, 42): S's top row
      {100, 42, {0, 0, 0, 0}},        {100, 43, {255, 0, 255, 0}},    // and its second row
      {801, 452, {255, 0, 255, 0}},   {800, 452, {0, 0, 0, 0}},       // meter 1's digit at (800, 452)
  };
  for (const auto& p : pixels)
    EXPECT_EQ(Bytes(w.At(p.x, p.y)), Bytes(p.pixel)) << "pixel (" << p.x << ", " << p.y << ")";
}

TEST_F(PictureRender, PreviewFalloffContinuesOnlyOnTheFollowingFrame) {
  // Range 1 showed 1.0 at frame 10; the next render measures 0. With a
  // falloff time of 1 s the peak line falls by one frame's worth when the
  // frame follows directly, and is gone otherwise.
  const struct {
    int falloff;    // 2 Linear, 3 Exponential
    int64_t next;   // frame rendered after frame 10
    A_long peakRow; // -1: no peak line
    double shown;
  } cases[] = {
      {2, 11, 64, 1.0 - 1.0 / 30.0},   // trunc(400 * 0.9667) = 386 rows up
      {3, 11, 89, 0.9049661471446958}, // 0.05^(1/30)
      {2, 12, -1, 0.0},
      {3, 10, -1, 0.0}, // the same frame again
      {2, 9, -1, 0.0},
  };
  for (const auto& c : cases) {
    f.Set(*fx, wavecrest::kRange1Falloff, c.falloff);
    f.Set(*fx, wavecrest::kRange1FalloffTime, 1.0);
    RenderFrame(10);
    SpectrumSequenceData record = f.ReadRecord<SpectrumSequenceData>(*fx);
    ASSERT_EQ(record.lastFrameTime, 10);
    record.lastLevel[0] = 1.0;
    f.WriteRecord(*fx, record);

    const HostWorld w = RenderFrame(c.next);
    for (A_long row = 51; row < 450; ++row) {
      const bool grid = row == 52 || row == 55 || row == 59 || row == 65 || row == 75 || row == 90 || row == 112 ||
                        row == 146 || row == 197 || row == 273 || row == 388;
      const PF_Pixel expected{255, 0, A_u_char(row == c.peakRow ? 255 : 100), A_u_char(grid ? 255 : 0)};
      ASSERT_EQ(Bytes(w.At(808, row)), Bytes(expected)) << "frame " << c.next << " row " << row;
    }
    EXPECT_DOUBLE_EQ(f.ReadRecord<SpectrumSequenceData>(*fx).lastLevel[0], c.shown) << "frame " << c.next;
  }
}

TEST_F(PictureRender, ReducedPreviewResolutionHoldsEveryNthPixelOfTheFullPicture) {
  const HostWorld w = RenderFrame(0, {2, 2});
  ASSERT_EQ(w.width(), 500);
  ASSERT_EQ(w.height(), 250);
  // Pixel (x, y) is the full picture's (2x, 2y): the values the full render
  // shows at those points (GridCaptionsRangeBoxAndEmptyMeters).
  const struct {
    A_long x, y;
    PF_Pixel pixel;
  } pixels[] = {
      {100, 75, {255, 0, 255, 0}},  {150, 125, {0, 0, 0, 0}},      // (200, 150) box mark; (300, 250) inside it
      {350, 150, {255, 0, 0, 255}}, {50, 200, {255, 0, 0, 255}},   // columns xMax 700 and xMin 100
      {350, 24, {0, 0, 0, 0}},      {30, 30, {0, 0, 0, 0}},        // above the plot; cleared
      {400, 150, {255, 0, 100, 0}}, {404, 25, {255, 0, 100, 255}}, // meter 1 at (800, 300), (808, 50)
      {409, 150, {0, 0, 0, 0}},     {400, 226, {0, 0, 0, 0}},      // past the meter; beside its digit
      {25, 26, {255, 0, 0, 255}},   {24, 26, {0, 0, 0, 0}},        // grid row 52 from column 50
      {475, 26, {255, 0, 0, 255}},  {476, 26, {0, 0, 0, 0}},       // to column 950
  };
  for (const auto& p : pixels)
    EXPECT_EQ(Bytes(w.At(p.x, p.y)), Bytes(p.pixel)) << "pixel (" << p.x << ", " << p.y << ")";
}

// Wavecrest on a layer of odd size over a sweep, so that bars, meters and
// range boxes all show, rendered at full and at reduced resolutions.
struct ReducedPicture : ::testing::Test {
  ReducedPicture() {
    const std::string file = svtest::ScratchDir() + "/reduced_picture_sweep.wav";
    svhost::synth::WriteWav(file, *svhost::synth::Sweep(30.0, 15000.0, 2.0, 0.7), {44100, 2}, 88200,
                            svhost::synth::SampleType::kPcm16);
    auto item = std::make_unique<svhost::Item>();
    item->id = "song";
    item->kind = svhost::Item::Kind::Audio;
    item->path = file;
    item->audio = svhost::AudioSource::Open(file);
    f.host.project().AddLayer(*f.comp, item.get(), "Music", 1);
    f.host.project().items.push_back(std::move(item));
    f.solid->width = 1001;
    f.solid->height = 563;
    fx = &f.Apply(svtest::WavecrestPlugin());
    f.Set(*fx, 1, "Music");
    for (int r = 0; r < wavecrest::kRangeCount; ++r) f.Set(*fx, wavecrest::RangeParam(r, wavecrest::kRange1Active), 1);
  }

  HostWorld Render(int64_t frame, svhost::PreviewResolution res) {
    f.host.SetCurrentTime(svhost::FrameToTime(frame, f.comp->rate));
    std::optional<HostWorld> world = svhost::RenderEffectFrame(f.host, *fx, res);
    EXPECT_TRUE(world) << "the render failed";
    return world ? std::move(*world) : HostWorld(1, 1);
  }

  svtest::ProjectFixture f;
  svhost::EffectInstance* fx = nullptr;
};

// Every pixel of a reduced render is the full render's pixel at the same
// point of the layer: no rounding enters, since each pixel of the picture is
// decided in layer pixels and the reduced frame holds the ones on its grid.
TEST_F(ReducedPicture, EveryPixelIsTheFullRendersAtTheSamePoint) {
  const int64_t frame = 30; // one second in: the sweep near 500 Hz
  const HostWorld full = Render(frame, {});
  ASSERT_EQ(full.width(), 1001);
  ASSERT_EQ(full.height(), 563);
  size_t lit = 0; // the full picture's bar pixels, so the comparison is not of empty frames
  for (A_long y = 0; y < full.height(); ++y)
    for (A_long x = 0; x < full.width(); ++x) lit += full.At(x, y).red != 0;
  ASSERT_GT(lit, 1000u);

  const struct {
    A_long x, y;
    A_long width, height; // ceil(1001 / x), ceil(563 / y)
  } kResolutions[] = {{2, 2, 501, 282}, {4, 4, 251, 141}, {2, 1, 501, 563}, {1, 4, 1001, 141}};
  for (const auto& r : kResolutions) {
    SCOPED_TRACE(std::to_string(r.x) + " x " + std::to_string(r.y));
    const HostWorld part = Render(frame, {r.x, r.y});
    ASSERT_EQ(part.width(), r.width);
    ASSERT_EQ(part.height(), r.height);
    int mismatches = 0;
    for (A_long y = 0; y < part.height(); ++y)
      for (A_long x = 0; x < part.width(); ++x) {
        const PF_Pixel want = full.At(x * r.x, y * r.y);
        if (Bytes(part.At(x, y)) == Bytes(want)) continue;
        if (++mismatches <= 5)
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") differs from full pixel (" << x * r.x << ", " << y * r.y
                        << ")";
      }
    EXPECT_EQ(mismatches, 0);
  }
  EXPECT_TRUE(f.host.messages().List().empty());
}

TEST(PictureExample, SpectrumFramesScenarioWritesThreeFrames) {
  nlohmann::json doc;
  std::ifstream(svtest::ExamplesDir() + "/spectrum_frames.json") >> doc;
  doc["comps"][0]["layers"][0]["effects"][0]["plugin"] = svtest::WavecrestPlugin();
  const auto run = svtest::RunScenario(doc);
  ASSERT_EQ(run.error, "");
  for (const char* name : {"spectrum_0.png", "spectrum_1.png", "spectrum_2.png"}) {
    const svhost::RgbaImage png = svhost::ReadPng(run.OutFile(name));
    ASSERT_EQ(png.width, 960) << name;
    ASSERT_EQ(png.height, 540) << name;
    // Grid row yMin = 54 from column 48: blue and alpha 255.
    const uint8_t* at = png.rgba.data() + (54 * 960 + 48) * 4;
    EXPECT_EQ(at[2], 255) << name;
    EXPECT_EQ(at[3], 255) << name;
  }
}

} // namespace
