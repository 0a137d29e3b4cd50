// Audio read through FFmpeg's libraries: files made here by FFmpeg's own
// encoders come back exactly as long as what was encoded, with a click at the
// moment it was encoded (ADTS AAC behind an ID3 tag too), and damaged or
// unusable ones are refused naming the file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "audio/audio_source.h"
#include "audio_test_files.h"
#include "ffmpeg_test_files.h"
#include "test_paths.h"

namespace svhost {
namespace {

using ::testing::HasSubstr;

// 2.5 s of silence with one click of 0.8 at 1.0 s: not a whole number of any
// codec's frames, so the end's padding must be cut to give the length.
std::vector<float> ClickAtOneSecond(int rate, int64_t frames) {
  std::vector<float> samples(size_t(2 * frames), 0.0f);
  samples[size_t(2 * rate)] = samples[size_t(2 * rate + 1)] = 0.8f;
  return samples;
}

// The frame of the loudest left sample.
int64_t LoudestFrame(AudioSource& source, int rate) {
  std::vector<int16_t> all(size_t(2 * source.FramesAt(rate)));
  source.ReadStereo16(0, source.FramesAt(rate), rate, all.data());
  int64_t best = 0;
  for (int64_t i = 0; i < source.FramesAt(rate); ++i)
    if (std::abs(all[size_t(2 * i)]) > std::abs(all[size_t(2 * best)])) best = i;
  return best;
}

struct Case {
  const char* name;
  svtest::EncodeRequest request;
  const char* extension;
  const char* formatWords; // in FormatName()
  // Frames past the encoded length a container that declares no end
  // trimming keeps (Matroska's Vorbis: the last block's padding).
  int64_t slack = 0;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"AacInM4a", {"ipod", "aac", 44100}, "m4a", "AAC"},
    {"AacInM4aIndexFirst", {"ipod", "aac", 44100, false, "+faststart"}, "m4a", "AAC"},
    {"AacBesideVideoInMp4", {"mp4", "aac", 48000, true}, "mp4", "AAC"},
    {"OpusInWebm", {"webm", "libopus", 48000}, "webm", "Opus"},
    {"VorbisInMatroska", {"matroska", "libvorbis", 44100}, "mkv", "Vorbis", 2048},
};

class FfmpegAudioTest : public ::testing::TestWithParam<Case> {};

TEST_P(FfmpegAudioTest, IsAsLongAsWhatWasEncodedWithTheClickInPlace) {
  const Case& c = GetParam();
  if (!svtest::HasEncoder(c.request.audioEncoder)) GTEST_SKIP() << "no " << c.request.audioEncoder << " encoder";
  const int rate = c.request.rate;
  const int64_t frames = int64_t(2.5 * rate);
  const std::string path = svtest::ScratchDir() + "/" + c.name + "." + c.extension;
  svtest::EncodeWithFfmpeg(path, c.request, ClickAtOneSecond(rate, frames));

  auto source = AudioSource::Open(path);
  EXPECT_EQ(source->SampleRate(), rate);
  EXPECT_EQ(source->Channels(), 2);
  if (c.slack == 0)
    EXPECT_EQ(source->Frames(), frames);
  else
    EXPECT_LE(source->Frames() - frames, c.slack) << "at least " << frames;
  EXPECT_GE(source->Frames(), frames);
  EXPECT_THAT(source->FormatName(), HasSubstr(c.formatWords));
  // A lossy codec smears a click over a few samples around its moment.
  EXPECT_NEAR(double(LoudestFrame(*source, rate)), double(rate), 2.0);
  // Read at the effect's rate too (resampled): the click stays at 1.0 s.
  EXPECT_NEAR(double(LoudestFrame(*source, 44100)), 44100.0, 3.0);
}

INSTANTIATE_TEST_SUITE_P(Encoders, FfmpegAudioTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An ID3v2.4 tag holding a title, "Loop": 10 bytes of header (the body's
// 15 bytes as four 7-bit digits), then a TIT2 frame of 10 + 5 bytes (a
// UTF-8 text).
std::string Id3Tag() {
  const char tag[] =
      "ID3\x04\x00\x00\x00\x00\x00\x0f"
      "TIT2\x00\x00\x00\x05\x00\x00\x03Loop";
  return std::string(tag, sizeof tag - 1);
}

// ADTS AAC as a podcast tool writes it: an ID3v2 tag, then the ADTS frames.
// The tag is no sign of MP3: the file is read by FFmpeg as AAC, with the
// click in place. ADTS declares no encoder delay, so the click comes
// 1024 frames (AAC's priming) late, and the length is what decodes: the
// encoded length and that delay, rounded up to whole AAC frames. Untagged,
// the same stream gives the same samples.
TEST(FfmpegAdtsTest, AnId3TaggedAdtsFileIsReadAsAac) {
  if (!svtest::HasEncoder("aac")) GTEST_SKIP() << "no aac encoder";
  const int rate = 44100;
  const int64_t frames = int64_t(2.5 * rate);
  const std::string dir = svtest::ScratchDir();
  const std::string plain = dir + "/plain.aac";
  svtest::EncodeWithFfmpeg(plain, {"adts", "aac", rate}, ClickAtOneSecond(rate, frames));
  const std::string tagged = dir + "/tagged.aac";
  svtest::WriteBytes(tagged, Id3Tag() + svtest::ReadBytes(plain));
  ASSERT_EQ(svtest::ReadBytes(tagged).substr(0, 3), "ID3");

  auto plain_source = AudioSource::Open(plain);
  std::shared_ptr<AudioSource> source;
  ASSERT_NO_THROW(source = AudioSource::Open(tagged));
  EXPECT_THAT(source->FormatName(), HasSubstr("AAC"));
  EXPECT_EQ(source->SampleRate(), rate);
  EXPECT_EQ(source->Channels(), 2);
  constexpr int64_t kAacFrame = 1024;
  EXPECT_EQ(source->Frames(), (frames + kAacFrame + kAacFrame - 1) / kAacFrame * kAacFrame);
  EXPECT_NEAR(double(LoudestFrame(*source, rate)), double(rate + kAacFrame), 2.0);
  ASSERT_EQ(plain_source->Frames(), source->Frames());
  std::vector<int16_t> a(size_t(2 * source->Frames())), b(a.size());
  plain_source->ReadStereo16(0, source->Frames(), rate, a.data());
  source->ReadStereo16(0, source->Frames(), rate, b.data());
  EXPECT_EQ(a, b);
}

std::string ErrorOpening(const std::string& path) {
  try {
    AudioSource::Open(path);
  } catch (const AudioError& e) {
    return e.what();
  }
  return "opened";
}

// An M4A whose index comes first, cut in half: the index declares 2.5 s, the
// data holds less, and that is damage, as for a cut FLAC (its frames cannot
// be read where the index puts them).
TEST(FfmpegAudioRefusalTest, ACutM4aIsRefusedAsTruncated) {
  const std::string whole = svtest::ScratchDir() + "/whole.m4a";
  svtest::EncodeWithFfmpeg(whole, {"ipod", "aac", 44100, false, "+faststart"}, ClickAtOneSecond(44100, 110250));
  const std::string bytes = svtest::ReadBytes(whole);
  const std::string cut = svtest::ScratchDir() + "/cut.m4a";
  svtest::WriteBytes(cut, bytes.substr(0, bytes.size() / 2));
  const std::string error = ErrorOpening(cut);
  EXPECT_THAT(error, HasSubstr("\"" + cut + "\""));
  EXPECT_THAT(error, HasSubstr("damaged"));
}

// An M4A whose index is at the end, cut: FFmpeg knows the container but
// cannot read it.
TEST(FfmpegAudioRefusalTest, AnM4aWithoutItsIndexIsRefusedAsDamaged) {
  const std::string whole = svtest::ScratchDir() + "/whole_end.m4a";
  svtest::EncodeWithFfmpeg(whole, {"ipod", "aac", 44100}, ClickAtOneSecond(44100, 110250));
  const std::string bytes = svtest::ReadBytes(whole);
  const std::string cut = svtest::ScratchDir() + "/cut_end.m4a";
  svtest::WriteBytes(cut, bytes.substr(0, bytes.size() - 200));
  const std::string error = ErrorOpening(cut);
  EXPECT_THAT(error, HasSubstr("\"" + cut + "\""));
  EXPECT_THAT(error, HasSubstr("damaged"));
}

// What no reader takes is refused with the list of what is read.
TEST(FfmpegAudioRefusalTest, AnUnknownFileIsRefusedListingWhatIsRead) {
  const std::string path = svtest::ScratchDir() + "/notes.m4a";
  svtest::WriteBytes(path, "these are notes, not sound\n");
  const std::string error = ErrorOpening(path);
  EXPECT_THAT(error, HasSubstr("\"" + path + "\""));
  EXPECT_THAT(error, HasSubstr("not an audio file in a format this host reads"));
  for (const char* format : {"WAV", "FLAC", "MP3", "AAC (M4A", "sound track of a video file"})
    EXPECT_THAT(error, HasSubstr(format));
}

// A container FFmpeg reads that holds pictures only.
TEST(FfmpegAudioRefusalTest, AVideoWithoutSoundIsRefused) {
  using namespace svtest::ffmpeg_files_detail;
  const std::string path = svtest::ScratchDir() + "/silent_film.mkv";
  AVFormatContext* format = nullptr;
  Check(avformat_alloc_output_context2(&format, nullptr, "matroska", path.c_str()), "muxer");
  AVStream* stream = nullptr;
  AVCodecContext* video = OpenEncoder(format, "mpeg4", &stream, ConfigurePicture, 0);
  Check(avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE), "open");
  Check(avformat_write_header(format, nullptr), "header");
  AVFrame* frame = av_frame_alloc();
  frame->format = video->pix_fmt;
  frame->width = video->width;
  frame->height = video->height;
  Check(av_frame_get_buffer(frame, 0), "picture");
  for (int plane = 0; plane < 3; ++plane)
    std::memset(frame->data[plane], 90, size_t(frame->linesize[plane]) * size_t(plane ? 24 : 48));
  frame->pts = 0;
  Encode(format, video, stream, frame);
  Encode(format, video, stream, nullptr);
  Check(av_write_trailer(format), "trailer");
  av_frame_free(&frame);
  avcodec_free_context(&video);
  avio_closep(&format->pb);
  avformat_free_context(format);

  const std::string error = ErrorOpening(path);
  EXPECT_THAT(error, HasSubstr("\"" + path + "\""));
  EXPECT_THAT(error, HasSubstr("holds no sound track"));
}

} // namespace
} // namespace svhost
