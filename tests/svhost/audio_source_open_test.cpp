// Opening audio files: what is refused, with which message, and which
// formats are read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio/audio_source.h"
#include "audio/sample_convert.h"
#include "audio/synth.h"
#include "audio_test_files.h"
#include "test_paths.h"

namespace svhost {
namespace {

using ::testing::HasSubstr;

enum class Kind { kBytes, kMissing, kFolder };

struct BadFileCase {
  const char* name;
  Kind kind;
  std::string bytes; // the file's content, for Kind::kBytes
  const char* problem;
};

// A failing case prints as its name, not as a byte dump.
void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

std::vector<BadFileCase> BadFiles() {
  const std::string full = svtest::WavBytes(44100, 2, 400, 400);
  return {
      {"missing", Kind::kMissing, "", "no such file"},
      {"folder", Kind::kFolder, "", "is a folder"},
      {"empty", Kind::kBytes, "", "not an audio file"},
      {"text", Kind::kBytes, "this is a text file, not audio\n", "not an audio file"},
      {"header_cut_in_fmt", Kind::kBytes, full.substr(0, 22), "damaged or truncated"},
      {"header_cut_before_data", Kind::kBytes, full.substr(0, 36), "damaged or truncated"},
      {"zero_frames", Kind::kBytes, svtest::WavBytes(44100, 2, 0, 0), "holds no audio frames"},
      {"rate_too_low", Kind::kBytes, svtest::WavBytes(5, 2, 400, 400), "implausible sample rate 5 Hz"},
      {"rate_too_high", Kind::kBytes, svtest::WavBytes(2000000, 2, 400, 400), "implausible sample rate 2000000 Hz"},
      {"rate_wraps_negative", Kind::kBytes, svtest::WavBytes(4000000000u, 2, 400, 400), "damaged or truncated"},
      {"rate_zero", Kind::kBytes, svtest::WavBytes(0, 2, 400, 400), "damaged or truncated"},
      {"no_channels", Kind::kBytes, svtest::WavBytes(44100, 0, 400, 400), "damaged or truncated"},
      {"too_many_channels", Kind::kBytes, svtest::WavBytes(44100, 300, 6000, 6000), "implausible channel count 300"},
  };
}

class BadAudioFileTest : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadAudioFileTest, IsRefusedWithTheFileAndTheProblem) {
  const BadFileCase& c = GetParam();
  const std::string path = svtest::ScratchDir() + "/" + c.name + ".wav";
  if (c.kind == Kind::kBytes) svtest::WriteBytes(path, c.bytes);
  if (c.kind == Kind::kFolder) std::filesystem::create_directory(path);
  try {
    AudioSource::Open(path);
    FAIL() << "opened " << path;
  } catch (const AudioError& e) {
    EXPECT_THAT(e.what(), HasSubstr("\"" + path + "\""));
    EXPECT_THAT(e.what(), HasSubstr(c.problem));
  }
}

INSTANTIATE_TEST_SUITE_P(Files, BadAudioFileTest, ::testing::ValuesIn(BadFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

// A data chunk shorter than its header says (a recording cut off): the
// frames that are there are kept.
TEST(AudioSourceOpenTest, ReadsWhatACutOffWavHolds) {
  const std::string path = svtest::ScratchDir() + "/cut.wav";
  svtest::WriteBytes(path, svtest::WavBytes(44100, 2, 40000, 1000));
  const auto source = AudioSource::Open(path);
  EXPECT_EQ(source->Frames(), 250);
}

// Compressed files with damage past their header: they are decoded whole
// when opened, so the damage is refused then, with the file named, never
// read later as silence.
class DamagedCompressedFileTest : public ::testing::Test {
 protected:
  std::string Encode(int format, const std::string& name) {
    const std::vector<float> tone = synth::RenderFrames(*synth::Tone(441.0, 0.5), {44100, 2}, 441000);
    const std::string path = svtest::ScratchDir() + "/" + name;
    svtest::WriteSamples(path, format, 44100, 2, tone);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

TEST_F(DamagedCompressedFileTest, FlacWithGarbledFramesIsRefusedAtOpen) {
  std::string bytes = Encode(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "clean.flac");
  for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 4000; ++i) bytes[i] = char(i * 31);
  const std::string path = svtest::ScratchDir() + "/garbled.flac";
  svtest::WriteBytes(path, bytes);
  try {
    AudioSource::Open(path);
    FAIL() << "opened a garbled FLAC";
  } catch (const AudioError& e) {
    EXPECT_THAT(e.what(), HasSubstr("\"" + path + "\": damaged"));
  }
}

TEST_F(DamagedCompressedFileTest, OggCutOffIsRefusedAtOpen) {
  const std::string bytes = Encode(SF_FORMAT_OGG | SF_FORMAT_VORBIS, "whole.ogg");
  const std::string path = svtest::ScratchDir() + "/cut.ogg";
  svtest::WriteBytes(path, bytes.substr(0, bytes.size() / 2));
  try {
    AudioSource::Open(path);
    FAIL() << "opened a cut-off Ogg";
  } catch (const AudioError& e) {
    EXPECT_THAT(e.what(), HasSubstr("\"" + path + "\": damaged or truncated"));
  }
}

struct FormatCase {
  const char* name;
  const char* extension;
  int format;
  bool lossless;
  // Handed to libsndfile as floats (full scale 1.0) rather than shorts:
  // float files store what they are given, and the installed MP3 writer
  // garbles short input.
  bool float_input;
};

// A failing case prints as its name, not as a byte dump.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

const FormatCase kFormats[] = {
    {"wav_pcm16", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, true, false},
    {"wav_pcm24", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, true, false},
    {"wav_float", "wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, true, true},
    {"aiff_pcm16", "aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, true, false},
    {"flac_pcm16", "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, true, false},
    {"ogg_vorbis", "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, false, true},
    {"mp3", "mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, false, true},
};

class AudioFormatTest : public ::testing::TestWithParam<FormatCase> {};

// A 441 Hz stereo tone in each format, at 44.1 kHz: lossless formats come
// back sample for sample; lossy ones keep the tone's pitch.
TEST_P(AudioFormatTest, DecodesTheTone) {
  const FormatCase& c = GetParam();
  const synth::Format format{44100, 2};
  const int64_t frames = 22050;
  const std::vector<float> tone = synth::RenderFrames(*synth::Tone(441.0, 0.5), format, frames);
  std::vector<short> pcm(tone.size());
  for (size_t i = 0; i < tone.size(); ++i) pcm[i] = SampleToInt16(tone[i]);

  const std::string path = svtest::ScratchDir() + "/tone." + c.extension;
  if (c.float_input) {
    std::vector<float> exact(pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i) exact[i] = pcm[i] / 32768.0f;
    svtest::WriteSamples(path, c.format, format.rate, format.channels, exact);
  } else {
    svtest::WriteSamples(path, c.format, format.rate, format.channels, pcm);
  }
  const auto source = AudioSource::Open(path);
  EXPECT_EQ(source->SampleRate(), 44100);
  EXPECT_EQ(source->Channels(), 2);

  std::vector<int16_t> read(2 * source->Frames());
  source->ReadStereo16(0, source->Frames(), 44100, read.data());
  if (c.lossless) {
    EXPECT_EQ(source->Frames(), frames);
    EXPECT_EQ(read, std::vector<int16_t>(pcm.begin(), pcm.end()));
    return;
  }
  // Lossy coders may add a little at the edges; count upward zero crossings
  // of the left channel, 441 a second, over the middle 0.4 s.
  ASSERT_GE(source->Frames(), frames) << source->FormatName();
  int crossings = 0;
  for (int64_t i = 2205; i < 2205 + 17640; ++i) crossings += read[2 * i] < 0 && read[2 * i + 2] >= 0;
  EXPECT_NEAR(crossings, 176, 1);
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioFormatTest, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace svhost
