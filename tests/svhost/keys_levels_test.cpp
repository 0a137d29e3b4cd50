// `svhost keys` and the song's levels: each range's level as the effect
// measures it before mapping, levels=auto choosing the window from it, one
// clipboard file per range, keyframes shifted in time, and progress lines
// that say what they count.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "audio/wav_writer.h"
#include "run_process.h"
#include "scenario_files.h"
#include "test_paths.h"

using nlohmann::json;

namespace {

// Four seconds of the music loop.
std::string Music(const std::string& dir) {
  const std::string audio = dir + "/loop.wav";
  svhost::synth::WriteWav(audio, *svhost::synth::MusicLoop(120, 0.8), {44100, 2}, 44100 * 4,
                          svhost::synth::SampleType::kPcm16);
  return audio;
}

std::string Keys(const std::string& audio, const std::string& options) {
  return svtest::SvhostExe() + " keys " + audio + " --plugin " + svtest::WavecrestPlugin() + " " + options;
}

std::vector<double> Values(const json& range) {
  std::vector<double> values;
  for (const json& k : range["keyframes"]) values.push_back(k["value"].get<double>());
  return values;
}

// Nearest rank, worked out here from the values themselves.
double Rank(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const size_t rank = size_t(std::ceil(q * double(v.size())));
  return v[std::min(v.size() - 1, rank == 0 ? 0 : rank - 1)];
}

} // namespace

// The level before mapping is what a range with levels 0-1, no falloff and
// output 0..1 writes (on one band the mapping is the identity); the report
// gives its minimum, median, percentiles and maximum on standard error and
// in the JSON, whatever the range's own levels, falloff and output.
TEST(KeysLevels, ReportsTheLevelBeforeMapping) {
  const std::string dir = svtest::ScratchDir();
  const std::string audio = Music(dir);
  ASSERT_EQ(
      svtest::RunCommand(Keys(audio, "--range bands=2-2,levels=0-1,out=0..1 -o " + dir + "/raw.json 2>/dev/null")), 0);
  ASSERT_EQ(svtest::RunCommand(Keys(audio,
                                    "--range bands=2-2,levels=0.3-0.4,falloff=linear:0.5,out=-5..5 "
                                    "--range bands=20-31,type=peak -o " +
                                        dir + "/mapped.json 2>" + dir + "/err.txt")),
            0);
  const std::vector<double> raw = Values(json::parse(svtest::ReadAll(dir + "/raw.json"))["ranges"][0]);
  ASSERT_EQ(raw.size(), 120u);
  const json level = json::parse(svtest::ReadAll(dir + "/mapped.json"))["ranges"][0]["level"];
  EXPECT_EQ(level["min"].get<double>(), *std::min_element(raw.begin(), raw.end()));
  EXPECT_EQ(level["max"].get<double>(), *std::max_element(raw.begin(), raw.end()));
  EXPECT_EQ(level["median"].get<double>(), Rank(raw, 0.5));
  EXPECT_EQ(level["p90"].get<double>(), Rank(raw, 0.9));
  EXPECT_EQ(level["p99"].get<double>(), Rank(raw, 0.99));
  EXPECT_GT(level["max"].get<double>(), level["min"].get<double>()) << "the kick moves band 2";
  const std::string err = svtest::ReadAll(dir + "/err.txt");
  EXPECT_NE(err.find("range 1 level before mapping: min "), std::string::npos) << err;
  EXPECT_NE(err.find("range 2 level before mapping: min "), std::string::npos) << err;
  EXPECT_NE(err.find("(levels 0.300-0.400)"), std::string::npos) << err;
}

// levels=auto: the window runs from the median to the 99th percentile, so
// half the keyframes or more sit at the bottom of the output and the loudest
// reach its top (for a peak, the loudest band's level is the range's).
TEST(KeysLevels, AutoLevelsSpanTheOutput) {
  const std::string dir = svtest::ScratchDir();
  const std::string audio = Music(dir);
  ASSERT_EQ(svtest::RunCommand(Keys(audio,
                                    "--range bands=2-2,levels=auto,out=0..1 --range hz=1000-3000,levels=auto,type=peak "
                                    "-o " +
                                        dir + "/auto.json 2>" + dir + "/err.txt")),
            0);
  const json doc = json::parse(svtest::ReadAll(dir + "/auto.json"));
  const json& kick = doc["ranges"][0];
  const double median = kick["level"]["median"].get<double>(), p99 = kick["level"]["p99"].get<double>();
  EXPECT_NEAR(kick["levels"]["low"].get<double>(), median, 1e-4);
  EXPECT_NEAR(kick["levels"]["high"].get<double>(), p99, 1e-4);
  const std::vector<double> out = Values(kick);
  // The median maps to a hair above 0 (the window's low end is rounded down
  // to four decimals), everything below it to 0.
  EXPECT_GE(std::count_if(out.begin(), out.end(), [](double v) { return v < 1e-3; }), 60);
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 1.0);
  const std::vector<double> snare = Values(doc["ranges"][1]);
  EXPECT_EQ(*std::max_element(snare.begin(), snare.end()), 100.0) << "the snare range moves too";
  EXPECT_NE(svtest::ReadAll(dir + "/err.txt").find("chosen from the song"), std::string::npos);
}

// -o kick_%r.txt: one clipboard file per range, each with its own block.
TEST(KeysLevels, PercentRWritesOneFilePerRange) {
  const std::string dir = svtest::ScratchDir();
  const std::string audio = Music(dir);
  ASSERT_EQ(svtest::RunCommand(Keys(audio, "--kps 10 --range bands=0-6 --range bands=20-31 --format ae -o " + dir +
                                               "/song_%r.txt 2>/dev/null")),
            0);
  ASSERT_EQ(svtest::RunCommand(Keys(audio, "--kps 10 --range bands=0-6 --range bands=20-31 --format ae -o " + dir +
                                               "/both.txt 2>/dev/null")),
            0);
  const std::string both = svtest::ReadAll(dir + "/both.txt");
  const std::string block2 = both.substr(both.find("\r\nEffects\tSlider Control #2"));
  const std::string block1 = both.substr(0, both.size() - block2.size());
  for (int r : {1, 2}) {
    SCOPED_TRACE(r);
    const std::string one = svtest::ReadAll(dir + "/song_" + std::to_string(r) + ".txt");
    size_t blocks = 0;
    for (size_t at = one.find("Slider Control #"); at != std::string::npos; at = one.find("Slider Control #", at + 1))
      ++blocks;
    EXPECT_EQ(blocks, 1u);
    EXPECT_NE(one.find("Slider Control #" + std::to_string(r)), std::string::npos);
    // The range's keyframe lines are those of the file holding both.
    const std::string lines =
        r == 1 ? block1.substr(block1.find("\r\nEffects")) : block2.substr(0, block2.find("\r\n\r\n\r\nEnd"));
    EXPECT_NE(one.find(lines), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/song_3.txt"));
}

// --shift moves every keyframe by whole units of its time; the values stay.
TEST(KeysLevels, ShiftMovesEveryKeyframe) {
  const std::string dir = svtest::ScratchDir();
  const std::string audio = Music(dir);
  ASSERT_EQ(svtest::RunCommand(Keys(audio, "--range bands=0-6 -o " + dir + "/plain.json 2>/dev/null")), 0);
  ASSERT_EQ(svtest::RunCommand(Keys(audio, "--range bands=0-6 --shift -0.07 -o " + dir + "/early.json 2>/dev/null")),
            0);
  const json plain = json::parse(svtest::ReadAll(dir + "/plain.json"))["ranges"][0]["keyframes"];
  const json early = json::parse(svtest::ReadAll(dir + "/early.json"))["ranges"][0]["keyframes"];
  ASSERT_EQ(plain.size(), early.size());
  ASSERT_EQ(plain[3]["time"]["scale"], 3000); // 30 keyframes a second: hundredths of a frame
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(early[i]["time"]["value"].get<int>(), plain[i]["time"]["value"].get<int>() - 210);
    EXPECT_EQ(early[i]["value"], plain[i]["value"]);
  }
  EXPECT_NE(svtest::RunCommand(Keys(audio, "--shift nan 2>/dev/null")), 0);
}

// Plain progress lines (standard error is a file here) name the work and
// what they count.
TEST(KeysLevels, ProgressLinesNameTheirWork) {
  const std::string dir = svtest::ScratchDir();
  const std::string audio = Music(dir);
  ASSERT_EQ(svtest::RunCommand(
                Keys(audio, "--range bands=0-6 --range bands=7-9 -o " + dir + "/k.json 2>" + dir + "/err.txt")),
            0);
  const std::string err = svtest::ReadAll(dir + "/err.txt");
  EXPECT_NE(err.find("keys (measuring levels) 120/120 keyframes\n"), std::string::npos) << err;
  EXPECT_NE(err.find("\nkeys 120/120 keyframes\n"), std::string::npos) << err;
  EXPECT_EQ(err.find("progress: "), std::string::npos) << err;
}
