#include "audio/sndfile_reader.h"

#include <algorithm>
#include <fstream>

#include "audio/audio_error.h"
#include "audio/ffmpeg_decoder.h"
#include "audio/mpeg_decoder.h"
#include "audio/mpeg_length_tag.h"
#include "audio/sample_convert.h"

namespace svhost {

const char* const kFormatsRead =
    "WAV, AIFF, FLAC, Ogg Vorbis and Opus, MP3 and more through libsndfile and libmpg123; AAC (M4A, MP4, ADTS), "
    "WebM and Matroska, WMA, AC-3 and the sound track of a video file (MP4, MOV, MKV, WebM, AVI, FLV, MPEG-TS) "
    "through FFmpeg";

namespace {

std::string OpenProblem(int code) {
  const std::string detail = sf_error_number(code);
  switch (code) {
    case SF_ERR_UNRECOGNISED_FORMAT:
      return "not an audio file in a format this host reads (" + detail + "; it reads " + kFormatsRead + ")";
    case SF_ERR_SYSTEM: return "cannot be read (" + detail + ")";
    case SF_ERR_UNSUPPORTED_ENCODING: return "uses an unsupported encoding (" + detail + ")";
    default: return "damaged or truncated (" + detail + ")";
  }
}

std::string FormatCodeName(int format) {
  SF_FORMAT_INFO info{};
  info.format = format;
  if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) != 0 || info.name == nullptr) return "unknown";
  return info.name;
}

// The bytes an ID3v2 tag at the start of `head` takes (its 10-byte header,
// its body and its footer, if it has one), or 0 when `head` does not start
// with one. The body's size is stored in four 7-bit bytes.
size_t Id3v2TagSize(const unsigned char* head) {
  if (head[0] != 'I' || head[1] != 'D' || head[2] != '3' || head[3] == 0xFF || head[4] == 0xFF) return 0;
  size_t body = 0;
  for (int i = 6; i < 10; ++i) {
    if (head[i] & 0x80) return 0;
    body = body << 7 | head[i];
  }
  const bool footer = (head[5] & 0x10) != 0;
  return 10 + body + (footer ? 10 : 0);
}

// What the file's audio starts with, after any ID3v2 tags.
enum class Start { kOther, kMpeg, kAdts };

// The frame header after the tags, its MPEG layer (a libsndfile code) in
// `layer` for MPEG audio. A tagged file whose audio does not start at once
// with a frame header counts as MPEG Layer III (what tagged files mostly
// hold, and libmpg123 finds the first frame past junk); but a tag says
// nothing of what follows it, and an ADTS AAC stream (whose headers carry
// layer 0) is no MPEG audio for libmpg123: it goes to FFmpeg.
Start AudioAtStart(const std::string& path, int* layer) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[10] = {};
  bool tagged = false;
  for (;;) {
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) break;
    const size_t tag = Id3v2TagSize(head);
    if (tag == 0) break;
    tagged = true;
    head[0] = 0;
    if (!in.seekg(std::streamoff(tag) - std::streamoff(sizeof head), std::ios::cur)) break;
  }
  *layer = SF_FORMAT_MPEG_LAYER_III;
  if (head[0] != 0xFF || (head[1] & 0xE0) != 0xE0) return tagged ? Start::kMpeg : Start::kOther;
  switch ((head[1] >> 1) & 3) {
    case 1: return Start::kMpeg;
    case 2: *layer = SF_FORMAT_MPEG_LAYER_II; return Start::kMpeg;
    case 3: *layer = SF_FORMAT_MPEG_LAYER_I; return Start::kMpeg;
    default: return (head[1] & 0xF6) == 0xF0 ? Start::kAdts : Start::kOther;
  }
}

} // namespace

SndfileReader::SndfileReader(const std::string& path) : path_(path) {
  file_ = sf_open(path.c_str(), SFM_READ, &info_);
  const int code = file_ == nullptr ? sf_error(nullptr) : SF_ERR_NO_ERROR;
  int layer = 0;
  const Start start = code == SF_ERR_SYSTEM ? Start::kOther : AudioAtStart(path, &layer);
  if (file_ != nullptr && (info_.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG && start == Start::kAdts) {
    // libsndfile takes an ID3 tag for the start of an MP3: what follows
    // decides.
    sf_close(file_);
    file_ = nullptr;
  }
  if (file_ == nullptr) {
    // libsndfile does not take an MPEG stream too short for its format
    // probe (a single frame); the MPEG decoder reads any that starts as one.
    if (start != Start::kMpeg) {
      if (code == SF_ERR_UNRECOGNISED_FORMAT || code == SF_ERR_UNSUPPORTED_ENCODING || start == Start::kAdts)
        ffmpeg_ = FfmpegDecoder::Open(path);
      if (!ffmpeg_) Fail(OpenProblem(code == SF_ERR_NO_ERROR ? SF_ERR_UNRECOGNISED_FORMAT : code));
      info_ = SF_INFO{};
      info_.samplerate = ffmpeg_->Rate();
      info_.channels = ffmpeg_->Channels();
      info_.frames = ffmpeg_->Length();
      length_declared_ = ffmpeg_->LengthDeclared();
      return;
    }
    info_ = SF_INFO{};
    info_.format = SF_FORMAT_MPEG | layer;
  }
  if ((info_.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) {
    mpeg_ = std::make_unique<MpegDecoder>(path);
    info_.samplerate = mpeg_->Rate();
    info_.channels = mpeg_->Channels();
    info_.frames = mpeg_->Length();
    length_tag_ = ReadMpegLengthTag(path);
    length_declared_ = length_tag_.has_value();
  }
}

SndfileReader::~SndfileReader() {
  if (file_ != nullptr) sf_close(file_);
}

void SndfileReader::Fail(const std::string& what) const { throw AudioError("audio file \"" + path_ + "\": " + what); }

std::string SndfileReader::FormatName() const {
  if (ffmpeg_) return ffmpeg_->FormatName();
  return FormatCodeName(info_.format & SF_FORMAT_TYPEMASK) + ", " + FormatCodeName(info_.format & SF_FORMAT_SUBMASK);
}

bool SndfileReader::IsUncompressed() const {
  switch (info_.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE: return (info_.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_FLAC;
    default: return false;
  }
}

bool SndfileReader::DeepSamples() const {
  if (ffmpeg_) return ffmpeg_->DeepSamples();
  if (mpeg_) return false;
  switch (info_.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE: return true;
    default: return false;
  }
}

void SndfileReader::Seek(int64_t frame) {
  if (ffmpeg_) {
    ffmpeg_->Seek(frame);
    position_ = frame;
    return;
  }
  if (mpeg_) {
    mpeg_->Seek(frame);
    position_ = frame;
    return;
  }
  if (sf_seek(file_, frame, SEEK_SET) != frame)
    Fail("cannot seek to frame " + std::to_string(frame) + " (" + sf_strerror(file_) + ")");
  position_ = frame;
}

template <typename Sample, typename ReadBlock, typename PutFrame>
int64_t SndfileReader::ReadBlocks(std::vector<Sample>& scratch, int64_t frames, ReadBlock read, PutFrame put) {
  constexpr int64_t kBlockSamples = 1 << 16;
  const int channels = info_.channels;
  const int64_t block = std::max<int64_t>(1, kBlockSamples / channels);
  scratch.resize(static_cast<size_t>(std::min(block, frames) * channels));

  int64_t done = 0;
  while (done < frames) {
    const int64_t want = std::min(block, frames - done);
    const sf_count_t got = read(file_, scratch.data(), want);
    if (file_ != nullptr && sf_error(file_) != SF_ERR_NO_ERROR)
      Fail("damaged: decoding failed after frame " + std::to_string(position_ + done) + " (" + sf_strerror(file_) +
           ")");
    for (sf_count_t i = 0; i < got; ++i) put(&scratch[static_cast<size_t>(i * channels)], done + i);
    done += got;
    if (got < want) break;
  }
  position_ += done;
  return done;
}

sf_count_t SndfileReader::ReadDoubles(double* samples, sf_count_t frames) {
  if (ffmpeg_) return ffmpeg_->Read(samples, frames);
  return mpeg_ ? mpeg_->Read(samples, frames) : sf_readf_double(file_, samples, frames);
}

int64_t SndfileReader::ReadStereo(double* stereo, int64_t frames) {
  const int channels = info_.channels;
  return ReadBlocks(
      scratch_, frames, [this](SNDFILE*, double* samples, sf_count_t n) { return ReadDoubles(samples, n); },
      [&](const double* frame, int64_t i) { FrameToStereo(frame, channels, stereo + 2 * i); });
}

int64_t SndfileReader::ReadStereo24(int32_t* stereo, int64_t frames) {
  const int channels = info_.channels;
  return ReadBlocks(
      scratch_, frames, [this](SNDFILE*, double* samples, sf_count_t n) { return ReadDoubles(samples, n); },
      [&](const double* frame, int64_t i) {
        double pair[2];
        FrameToStereo(frame, channels, pair);
        stereo[2 * i] = SampleToInt24(pair[0]);
        stereo[2 * i + 1] = SampleToInt24(pair[1]);
      });
}

int64_t SndfileReader::DecodeToEnd() {
  return ReadBlocks(
      scratch_, INT64_MAX - position_,
      [this](SNDFILE*, double* samples, sf_count_t n) { return ReadDoubles(samples, n); },
      [](const double*, int64_t) {});
}

int64_t SndfileReader::ReadStereoShorts(int16_t* stereo, int64_t frames) {
  const sf_count_t got = sf_readf_short(file_, stereo, frames);
  if (sf_error(file_) != SF_ERR_NO_ERROR)
    Fail("damaged: decoding failed after frame " + std::to_string(position_ + got) + " (" + sf_strerror(file_) + ")");
  position_ += got;
  return got;
}

int64_t SndfileReader::ReadStereo16(int16_t* stereo, int64_t frames) {
  const int channels = info_.channels;
  switch (info_.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
      // libsndfile hands these over as 16 bits unchanged (8 bits shifted up),
      // which is what the conversion from doubles gives too, only faster.
      // Stereo needs no rearranging: it is read straight into the output.
      if (channels == 2) return ReadStereoShorts(stereo, frames);
      return ReadBlocks(scratch16_, frames, sf_readf_short,
                        [&](const short* frame, int64_t i) { FrameToStereo(frame, channels, stereo + 2 * i); });
    default:
      return ReadBlocks(
          scratch_, frames, [this](SNDFILE*, double* samples, sf_count_t n) { return ReadDoubles(samples, n); },
          [&](const double* frame, int64_t i) {
            double pair[2];
            FrameToStereo(frame, channels, pair);
            stereo[2 * i] = SampleToInt16(pair[0]);
            stereo[2 * i + 1] = SampleToInt16(pair[1]);
          });
  }
}

} // namespace svhost
