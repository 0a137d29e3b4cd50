// The plot of `svhost keys`: a chosen stretch of time drawn across the whole
// width, and a long song drawn a minute a row.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "audio/synth.h"
#include "keys/keys_plot.h"
#include "audio/wav_writer.h"
#include "render/png_file.h"
#include "scenario_files.h"
#include "test_paths.h"

namespace {

using nlohmann::json;
using svtest::ReadAll;

// The plot's single row of curves: x from 72 (room for one value scale) to
// 1180, y from 52 (title and one legend line) to 440.
constexpr int kLeft = 72, kRight = 1180, kTop = 52, kBottom = 440;

bool Grey(const svhost::RgbaImage& image, int x, int y) {
  const uint8_t* p = &image.rgba[size_t(4 * (y * image.width + x))];
  return p[0] == p[1] && p[1] == p[2] && p[0] > 100 && p[0] < 130; // the waveform's 0.45 grey
}

// The columns where the waveform reaches from `top` to `bottom` (a loud
// sound), within [left, right).
std::vector<int> LoudColumns(const svhost::RgbaImage& image, int left, int right, int top, int bottom) {
  std::vector<int> columns;
  for (int x = left; x < right; ++x) {
    bool all = true;
    for (int y = top; y < bottom && all; ++y) all = Grey(image, x, y);
    if (all) columns.push_back(x);
  }
  return columns;
}

std::string Keys(const std::string& audio, const std::string& options) {
  return svtest::SvhostExe() + " keys " + audio + " --plugin " + svtest::WavecrestPlugin() +
         " --range bands=31-31,levels=0.99-1 " + options;
}

// Clicks at 0, 1, 2 and 3 s; the plot from 0.5 to 2.5 s puts the clicks at
// 1 s and 2 s a quarter and three quarters of the way across, and nothing
// else; the keyframes are those of the whole work area either way.
TEST(KeysPlot, PlotFromAndToZoomThePictureNotTheKeyframes) {
  const std::string dir = svtest::ScratchDir();
  const std::string audio = dir + "/clicks.wav";
  svhost::synth::WriteWav(audio, *svhost::synth::Clicks(1.0, 0.9), {44100, 2}, 44100 * 4,
                          svhost::synth::SampleType::kPcm16);
  ASSERT_EQ(svtest::RunCommand(Keys(audio, "--kps 10 -o " + dir + "/whole.json 2>/dev/null")), 0);
  ASSERT_EQ(svtest::RunCommand(Keys(audio, "--kps 10 -o " + dir + "/zoomed.json --plot " + dir +
                                               "/zoom.png --plot-from 0.5 --plot-to 2.5 2>/dev/null")),
            0);
  EXPECT_EQ(json::parse(ReadAll(dir + "/zoomed.json"))["ranges"], json::parse(ReadAll(dir + "/whole.json"))["ranges"]);

  const svhost::RgbaImage image = svhost::ReadAnyPng(dir + "/zoom.png");
  ASSERT_EQ(image.width, 1200);
  ASSERT_EQ(image.height, 480);
  // The clicks reach 0.9 of the half height (194) above the middle (246).
  const std::vector<int> loud = LoudColumns(image, kLeft, kRight, 246 - 170, 246 - 20);
  ASSERT_EQ(loud.size(), 2u);
  EXPECT_NEAR(loud[0], kLeft + (kRight - kLeft) / 4, 1);     // 1 s
  EXPECT_NEAR(loud[1], kLeft + 3 * (kRight - kLeft) / 4, 1); // 2 s

  EXPECT_EQ(svtest::RunCommand(Keys(audio, "--kps 10 -o /dev/null --plot " + dir +
                                               "/bad.png --plot-from 3 --plot-to 2 2>" + dir + "/err.txt")),
            2);
  EXPECT_NE(ReadAll(dir + "/err.txt").find("--plot-from/--plot-to"), std::string::npos) << ReadAll(dir + "/err.txt");
  EXPECT_FALSE(std::filesystem::exists(dir + "/bad.png"));
}

// 150 s are three rows of a minute: 52 pixels of title and legend, then 160
// of curves and 40 of time axis a row (652 in all). The third row holds
// 2:00 to 2:30, so its sound stops half-way across.
TEST(KeysPlot, ALongSongIsDrawnAMinuteARow) {
  const std::string dir = svtest::ScratchDir();
  const std::string audio = dir + "/tone.wav";
  svhost::synth::WriteWav(audio, *svhost::synth::Tone(110, 0.8), {44100, 1}, 44100 * 150,
                          svhost::synth::SampleType::kPcm16);
  ASSERT_EQ(svtest::RunCommand(Keys(audio, "--kps 1 -o /dev/null --plot " + dir + "/long.png 2>/dev/null")), 0);
  const svhost::RgbaImage image = svhost::ReadAnyPng(dir + "/long.png");
  ASSERT_EQ(image.width, 1200);
  ASSERT_EQ(image.height, 652);
  const int width = kRight - kLeft;
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    const int mid = kTop + row * 200 + 80; // the middle of the row's 160 pixels
    const int sounding = row < 2 ? width : width / 2;
    EXPECT_EQ(LoudColumns(image, kLeft, kLeft + sounding - 1, mid - 40, mid + 40).size(), size_t(sounding - 1));
    EXPECT_TRUE(LoudColumns(image, kLeft + sounding + 1, kRight, mid - 40, mid + 40).empty());
  }
}

// The accumulating falloff says so in the legend, and its curve, far past
// the top of its interval, runs along the frame's top edge: nothing of the
// range's colour above the frame right of the legend's text.
TEST(KeysPlot, TheLegendNamesTheFalloffAndCurvesStayInTheirFrame) {
  svhost::RangeKeys rk{1, svhost::ParseRangeSpec("bands=0-6,falloff=none,out=0..1"), 0, 1, {}, {}};
  EXPECT_EQ(svhost::PlotLegendText(rk),
            "range 1: bands 0-6 (20-73 Hz), levels 0-1, average, falloff none (adds each step's value up); "
            "output 0..1");
  rk.spec = svhost::ParseRangeSpec("bands=0-6,falloff=linear:0.25,type=peak");
  EXPECT_EQ(svhost::PlotLegendText(rk),
            "range 1: bands 0-6 (20-73 Hz), levels 0-1, peak, falloff linear 0.25 s; output 0..1");

  const std::string dir = svtest::ScratchDir();
  const std::string audio = dir + "/loop.wav";
  svhost::synth::WriteWav(audio, *svhost::synth::MusicLoop(120, 0.8), {44100, 2}, 44100 * 3,
                          svhost::synth::SampleType::kPcm16);
  ASSERT_EQ(svtest::RunCommand(svtest::SvhostExe() + " keys " + audio + " --plugin " + svtest::WavecrestPlugin() +
                               " --range bands=0-6,falloff=none,out=0..1 -o " + dir + "/k.json --plot " + dir +
                               "/none.png 2>/dev/null"),
            0);
  const json keys = json::parse(ReadAll(dir + "/k.json"))["ranges"][0]["keyframes"];
  ASSERT_GT(keys.back()["value"].get<double>(), 2.0) << "the values add up past the interval";
  const svhost::RgbaImage image = svhost::ReadAnyPng(dir + "/none.png");
  int above = 0, on_top = 0;
  for (int x = 900; x < kRight; ++x) {
    for (int y = 0; y < kTop; ++y) {
      const uint8_t* p = &image.rgba[size_t(4 * (y * image.width + x))];
      above += p[0] > 200 && p[1] < 120 ? 1 : 0; // range 1's red
    }
    const uint8_t* p = &image.rgba[size_t(4 * (kTop * image.width + x))];
    on_top += p[0] > 200 && p[1] < 120 ? 1 : 0;
  }
  EXPECT_EQ(above, 0);
  EXPECT_GT(on_top, 200) << "the curve runs along the top edge";
}

} // namespace
