// Audio that libsndfile and libmpg123 do not read, decoded with FFmpeg's
// libraries: AAC (M4A, MP4, ADTS), Opus and Vorbis in WebM or Matroska, ALAC,
// AC-3, WMA and the sound track of a video file, among others.
//
// Only the containers of kContainers are probed, and the file is read through
// a reader of this class's own: FFmpeg opens no other file, URL or device on
// the input's behalf (a playlist or a concatenation list is not a container
// here), whatever the input says.
//
// A stream's encoder delay and padding, where the container declares them
// (an MP4 edit list, Opus pre-skip, Matroska's discard padding), are cut away
// by FFmpeg's decoding. The length is the one the container declares in
// samples of the stream's own rate (MP4 and Ogg do), else what decodes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace svhost {

class FfmpegDecoder {
 public:
  // The containers probed, as the README lists them for users.
  static const char* const kContainers;

  // Opens `path` when FFmpeg recognises it as one of kContainers holding a
  // sound track; null when it does not (not a file it reads at all). Throws
  // AudioError naming the file for a recognised file that cannot be decoded
  // (no sound track, no decoder for it, damage).
  static std::unique_ptr<FfmpegDecoder> Open(const std::string& path);
  ~FfmpegDecoder();
  FfmpegDecoder(const FfmpegDecoder&) = delete;
  FfmpegDecoder& operator=(const FfmpegDecoder&) = delete;

  int Rate() const { return rate_; }
  int Channels() const { return channels_; }
  // The length the container declares exactly, in frames, when
  // LengthDeclared(); else an estimate from its duration (at least 1), which
  // decoding replaces.
  int64_t Length() const { return length_; }
  bool LengthDeclared() const { return declared_; }
  // Whether the stream's samples hold more than 16 bits (24-bit FLAC, ALAC
  // or PCM, as its decoder says); lossy codecs count as 16.
  bool DeepSamples() const { return deep_; }
  // "QuickTime / MOV, AAC (Advanced Audio Coding)" and the like.
  const std::string& FormatName() const { return format_name_; }

  // Exact to the frame: a seek back starts decoding again from the start.
  void Seek(int64_t frame);
  // Decodes up to `frames` frames into `out` (Channels() doubles a frame,
  // full scale 1.0); fewer only at the end of the stream. Throws AudioError
  // when the stream turns out damaged.
  int64_t Read(double* out, int64_t frames);

 private:
  struct State;
  explicit FfmpegDecoder(const std::string& path);
  [[noreturn]] void Fail(const std::string& what) const;
  // Fills pending_ with the next decoded frame's samples; false at the end.
  bool DecodeMore();
  void Restart();

  std::string path_;
  std::unique_ptr<State> state_;
  int rate_ = 0, channels_ = 0;
  int64_t length_ = 1;
  bool declared_ = false;
  bool deep_ = false;
  std::string format_name_;
  int64_t position_ = 0;
  std::vector<double> pending_; // decoded and not yet read, interleaved
  size_t pending_at_ = 0;       // samples of pending_ already read
};

} // namespace svhost
