// `svhost keys` end to end: the three formats carry the same keyframes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "audio/wav_writer.h"
#include "audio_test_files.h"
#include "render/png_file.h"
#include "scenario_files.h"
#include "test_paths.h"

using nlohmann::json;

namespace {

using svtest::ReadAll;

} // namespace

TEST(KeysCommand, JsonCsvAndClipboardAgree) {
  const std::string dir = svtest::ScratchDir();
  const std::string audio = dir + "/loop.wav";
  svhost::synth::WriteWav(audio, *svhost::synth::MusicLoop(120, 0.8), {44100, 2}, 44100 * 2,
                          svhost::synth::SampleType::kPcm16);
  const std::string base = svtest::SvhostExe() + " keys " + audio + " --plugin " + svtest::WavecrestPlugin() +
                           " --kps 10 --range bands=0-6,type=peak,falloff=exponential:0.3"
                           " --range bands=20-31,levels=0.1-0.6,out=-1..+1 ";
  for (const char* format : {"json", "csv", "ae"})
    ASSERT_EQ(svtest::RunCommand(base + "--format " + format + " -o " + dir + "/keys." + format + " 2>/dev/null"), 0)
        << format;

  const json doc = json::parse(ReadAll(dir + "/keys.json"));
  ASSERT_EQ(doc["ranges"].size(), 2u);
  const json& first = doc["ranges"][0]["keyframes"];
  ASSERT_EQ(first.size(), 20u); // two seconds at 10 keyframes a second
  EXPECT_EQ(first[1]["time"], json({{"value", 100}, {"scale", 1000}}));

  // CSV: one row per time, one column per range, the same numbers.
  std::istringstream csv(ReadAll(dir + "/keys.csv"));
  std::string line;
  std::getline(csv, line);
  EXPECT_EQ(line, "seconds,range1,range2");
  for (size_t i = 0; std::getline(csv, line); ++i) {
    double seconds, r1, r2;
    ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf", &seconds, &r1, &r2), 3);
    EXPECT_EQ(seconds, first[i]["seconds"].get<double>());
    EXPECT_EQ(r1, first[i]["value"].get<double>());
    EXPECT_EQ(r2, doc["ranges"][1]["keyframes"][i]["value"].get<double>());
  }

  // Clipboard text: frames at 30 a second and the values of range 1 first.
  std::istringstream ae(ReadAll(dir + "/keys.ae"));
  std::vector<std::pair<double, double>> pasted;
  while (std::getline(ae, line)) {
    double frame, value;
    if (line.rfind('\t', 0) == 0 && std::sscanf(line.c_str(), "\t%lf\t%lf", &frame, &value) == 2)
      pasted.push_back({frame, value});
  }
  ASSERT_EQ(pasted.size(), 40u);
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_NEAR(pasted[i].first, first[i]["seconds"].get<double>() * 30, 1e-9);
    EXPECT_EQ(pasted[i].second, first[i]["value"].get<double>());
  }
}

TEST(KeysCommand, BadOptionsNameTheOptionAndLeaveNoFile) {
  const std::string dir = svtest::ScratchDir();
  const std::string audio = dir + "/tone.wav";
  svhost::synth::WriteWav(audio, *svhost::synth::Tone(440, 0.5), {44100, 1}, 44100, svhost::synth::SampleType::kPcm16);
  const std::string out = dir + "/keys.json";
  EXPECT_EQ(svtest::RunCommand(svtest::SvhostExe() + " keys " + audio + " --range bands=3-40 -o " + out + " 2>" + dir +
                               "/err.txt"),
            2);
  EXPECT_NE(ReadAll(dir + "/err.txt").find("--range 'bands=3-40'"), std::string::npos);
  EXPECT_FALSE(std::ifstream(out).good());
}

// The keyframes of one file's run, without the name of the audio file.
static json RangesOf(const std::string& path) { return json::parse(ReadAll(path))["ranges"]; }

// Several files side by side: each into its own output, the same keyframes
// as a run of that file alone; a broken and a missing file are reported on a
// line of their own, the others still finish, and the exit status says that
// some failed.
TEST(KeysCommand, BatchWritesEachFileAndReportsTheFailingOnes) {
  const std::string dir = svtest::ScratchDir();
  const std::string loop = dir + "/loop.wav", tone = dir + "/tone.wav", broken = dir + "/broken.wav";
  svhost::synth::WriteWav(loop, *svhost::synth::MusicLoop(120, 0.8), {44100, 2}, 44100,
                          svhost::synth::SampleType::kPcm16);
  svhost::synth::WriteWav(tone, *svhost::synth::Tone(440, 0.5), {48000, 1}, 48000, svhost::synth::SampleType::kPcm16);
  std::ofstream(broken) << "not audio";
  const std::string options = " --plugin " + svtest::WavecrestPlugin() + " --kps 10 --range bands=0-6,type=peak ";
  for (const std::string& file : {loop, tone})
    ASSERT_EQ(svtest::RunCommand(svtest::SvhostExe() + " keys " + file + options + "-o " + file + ".json 2>/dev/null"),
              0);

  const std::string out = dir + "/out";
  EXPECT_EQ(svtest::RunCommand(svtest::SvhostExe() + " keys " + loop + " " + broken + " " + dir + "/missing.wav " +
                               tone + options + "--jobs 2 --out-dir " + out + " 2>" + dir + "/err.txt"),
            1);
  EXPECT_EQ(RangesOf(out + "/loop.json"), RangesOf(loop + ".json"));
  EXPECT_EQ(RangesOf(out + "/tone.json"), RangesOf(tone + ".json"));
  EXPECT_FALSE(std::ifstream(out + "/broken.json").good());

  std::istringstream err(ReadAll(dir + "/err.txt"));
  std::map<std::string, std::string> lines; // file name -> its line
  std::string line;
  while (std::getline(err, line)) {
    for (const std::string& file : {loop, tone, broken, dir + "/missing.wav"})
      if (line.find("] " + file + ": ") != std::string::npos) {
        EXPECT_EQ(lines.count(file), 0u) << line;
        lines[file] = line;
      }
  }
  ASSERT_EQ(lines.size(), 4u) << err.str();
  EXPECT_NE(lines[loop].find("10 keyframes a range -> " + out + "/loop.json"), std::string::npos) << lines[loop];
  EXPECT_NE(lines[broken].find("FAILED: audio file \"" + broken + "\": not an audio file"), std::string::npos);
  EXPECT_NE(lines[dir + "/missing.wav"].find("FAILED: audio file \"" + dir + "/missing.wav\": no such file"),
            std::string::npos);
  EXPECT_NE(err.str().find("2 of 4 files failed"), std::string::npos);
}

TEST(KeysCommand, BatchOptionsThatCannotWorkAreRefusedBeforeAnyRun) {
  const std::string dir = svtest::ScratchDir();
  const std::string a = dir + "/a/song.wav", b = dir + "/b/song.wav";
  for (const std::string& file : {a, b}) {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    svhost::synth::WriteWav(file, *svhost::synth::Tone(440, 0.5), {44100, 1}, 4410, svhost::synth::SampleType::kPcm16);
  }
  const struct {
    std::string args, message;
  } cases[] = {
      {a + " " + b + " --out-dir " + dir + "/out", "would both write song.json"},
      {a + " " + b + " -o " + dir + "/out.json", "several audio files: give --out-dir"},
      {a + " --out-dir " + dir + "/out -o " + dir + "/out.json", "-o/--output and --out-dir"},
      {a + " --out-dir " + dir + "/out --plot " + dir + "/plot.png", "--plot with --out-dir takes no file name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(svtest::RunCommand(svtest::SvhostExe() + " keys " + c.args + " --plugin " + svtest::WavecrestPlugin() +
                                 " 2>" + dir + "/err.txt"),
              2);
    EXPECT_NE(ReadAll(dir + "/err.txt").find(c.message), std::string::npos) << ReadAll(dir + "/err.txt");
    EXPECT_FALSE(std::filesystem::exists(dir + "/out"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.json"));
  }
}

// The frame column of each row of clipboard text, as written.
static std::vector<std::string> ClipboardFrames(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> frames;
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 2 || line[0] != '\t' || line.find("\t", 1) == std::string::npos) continue;
    const std::string first = line.substr(1, line.find('\t', 1) - 1);
    if (!first.empty() && (std::isdigit(static_cast<unsigned char>(first[0])) || first[0] == '-'))
      frames.push_back(first);
  }
  return frames;
}

// At a whole frame rate every keyframe lies on a frame, and the clipboard
// text says so with whole numbers: 0, 1, 2, ... (seconds x 25 would give
// 7.000000000000001 for frame 7, 0.28 s); at 29.97 the keyframes step 99/2997
// s, 10000/10101 of a frame, and frame 0 and frame 10000 are whole.
TEST(KeysCommand, ClipboardFramesAreWholeOnFrames) {
  const std::string dir = svtest::ScratchDir();
  const std::string audio = dir + "/loop.wav";
  svhost::synth::WriteWav(audio, *svhost::synth::MusicLoop(120, 0.8), {44100, 2}, 44100 * 4,
                          svhost::synth::SampleType::kPcm16);
  const std::string keys = svtest::SvhostExe() + " keys " + audio + " --plugin " + svtest::WavecrestPlugin() +
                           " --range bands=0-6 --format ae ";
  ASSERT_EQ(svtest::RunCommand(keys + "--fps 25 -o " + dir + "/k25.txt 2>/dev/null"), 0);
  const std::vector<std::string> frames = ClipboardFrames(ReadAll(dir + "/k25.txt"));
  ASSERT_EQ(frames.size(), 100u);
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i], std::to_string(i));

  ASSERT_EQ(svtest::RunCommand(keys + "--fps 29.97 -o " + dir + "/k2997.txt 2>/dev/null"), 0);
  const std::vector<std::string> drop = ClipboardFrames(ReadAll(dir + "/k2997.txt"));
  ASSERT_GE(drop.size(), 3u);
  EXPECT_EQ(drop[0], "0");
  EXPECT_EQ(drop[1], "0.99000099000099"); // 10000/10101
  EXPECT_EQ(drop[2], "1.98000198000198"); // 20000/10101
}

TEST(KeysCommand, ListBandsNeedsNoAudio) {
  const std::string dir = svtest::ScratchDir();
  ASSERT_EQ(svtest::RunCommand(svtest::SvhostExe() + " keys --list-bands > " + dir + "/bands.txt"), 0);
  const std::string table = ReadAll(dir + "/bands.txt");
  EXPECT_EQ(table.rfind("band  centre (Hz)\n   0        20.00\n   1        24.82\n", 0), 0u) << table;
  EXPECT_NE(table.find("\n  31     16116.84\n"), std::string::npos) << table;
  EXPECT_EQ(svtest::RunCommand(svtest::SvhostExe() + " keys 2>/dev/null"), 2);
}

// One song in two formats batched into one folder: --keep-ext gives each its
// own output (song.wav.csv, song.flac.csv), the same keyframes (FLAC is
// lossless), and --plot one plot per file beside it.
TEST(KeysCommand, KeepExtensionAndPlotsPerFile) {
  const std::string dir = svtest::ScratchDir();
  const std::vector<short> pcm =
      svtest::Pcm16(svhost::synth::RenderFrames(*svhost::synth::MusicLoop(120, 0.8), {44100, 2}, 44100));
  svtest::WriteSamples(dir + "/song.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, pcm);
  svtest::WriteSamples(dir + "/song.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, pcm);
  const std::string out = dir + "/out";
  ASSERT_EQ(svtest::RunCommand(svtest::SvhostExe() + " keys " + dir + "/song.wav " + dir + "/song.flac --plugin " +
                               svtest::WavecrestPlugin() + " --kps 10 --range bands=0-6 --format csv --out-dir " + out +
                               " --keep-ext --plot 2>" + dir + "/err.txt"),
            0)
      << ReadAll(dir + "/err.txt");
  const std::string wav_keys = ReadAll(out + "/song.wav.csv");
  EXPECT_EQ(std::count(wav_keys.begin(), wav_keys.end(), '\n'), 11); // heading and ten keyframes
  EXPECT_EQ(ReadAll(out + "/song.flac.csv"), wav_keys);
  for (const char* plot : {"/song.wav.png", "/song.flac.png"}) {
    SCOPED_TRACE(plot);
    const svhost::RgbaImage image = svhost::ReadAnyPng(out + plot);
    EXPECT_EQ(image.width, 1200);
    EXPECT_EQ(image.height, 480);
  }
  EXPECT_NE(ReadAll(dir + "/err.txt").find("-> " + out + "/song.flac.csv, plot " + out + "/song.flac.png"),
            std::string::npos);
}

// The keyframe count of one run of `keys` on `audio` at 25 frames a second.
static size_t KeyframeCount(const std::string& audio, const std::string& out) {
  if (svtest::RunCommand(svtest::SvhostExe() + " keys " + audio + " --plugin " + svtest::WavecrestPlugin() +
                         " --fps 25 --range bands=0-6 -o " + out + " 2>/dev/null") != 0)
    return 0;
  return RangesOf(out)[0]["keyframes"].size();
}

// The same song as WAV and as MP3 gives the same keyframes at the same
// times when the MP3 declares its length (the encoder's delay and padding
// cut away); an MP3 that declares nothing is as long as it decodes to, within
// one keyframe of the WAV.
TEST(KeysCommand, Mp3KeyframesMatchTheWavTheyWereMadeFrom) {
  const std::string dir = svtest::ScratchDir();
  const std::vector<short> pcm =
      svtest::Pcm16(svhost::synth::RenderFrames(*svhost::synth::MusicLoop(120, 0.8), {44100, 2}, 44100 * 4));
  std::vector<float> exact(pcm.size()); // the WAV's samples, as the MP3 writer takes them
  for (size_t i = 0; i < pcm.size(); ++i) exact[i] = pcm[i] / 32768.0f;
  svtest::WriteSamples(dir + "/song.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, pcm);
  svtest::WriteSamples(dir + "/song.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, exact);
  svtest::WriteBytes(dir + "/untagged.mp3", svtest::WithoutLengthTag(svtest::ReadBytes(dir + "/song.mp3")));

  ASSERT_EQ(KeyframeCount(dir + "/song.wav", dir + "/wav.json"), 100u);
  EXPECT_EQ(KeyframeCount(dir + "/song.mp3", dir + "/mp3.json"), 100u);
  const size_t untagged = KeyframeCount(dir + "/untagged.mp3", dir + "/untagged.json");
  EXPECT_GE(untagged, 100u);
  EXPECT_LE(untagged, 101u);
}

// A 2-second FLAC whose header claims 3000 s: refused with the reason, no
// keyframes written (not 75,000 keyframes of silence).
TEST(KeysCommand, AHeaderClaimingMoreThanTheAudioIsRefused) {
  const std::string dir = svtest::ScratchDir();
  const std::string flac = svtest::WriteFlacClaiming("claims.flac", 96000, 48000ull * 3000);
  EXPECT_EQ(svtest::RunCommand(svtest::SvhostExe() + " keys " + flac + " --plugin " + svtest::WavecrestPlugin() +
                               " -o " + dir + "/k.json 2>" + dir + "/err.txt"),
            2);
  EXPECT_NE(ReadAll(dir + "/err.txt").find("claims.flac\": damaged or truncated: its header declares 144000000 frames"),
            std::string::npos)
      << ReadAll(dir + "/err.txt");
  EXPECT_FALSE(std::filesystem::exists(dir + "/k.json"));
}
