// An audio file as a layer's sound: opened and checked once, then read as
// signed 16-bit stereo at whatever rate an effect asks for, or as 24-bit
// stereo where a file that keeps them is written (a source deeper than 16
// bits then loses nothing on the way).
//
// Reading at the source's own rate from plain PCM or float data goes
// straight to the file: seek, decode the window, convert. Everything else
// (another rate, or compressed data) is decoded once, from the first read at
// that rate, in one streaming pass through the resampler into an unlinked
// temporary file of 16-bit stereo frames (4 bytes a frame; 24-bit frames of
// 8 bytes for 24-bit reads of a deep source), which later reads take windows
// from. Memory stays a few blocks whatever the length of
// the file, every frame has one value whichever window it is read in, and no
// decoding happens for rates nobody asks for.
//
// Short reads are served from one block of frames read ahead at the last
// rate asked for: the overlapping windows an effect reads one after another
// (0.15 s every 1/30 s) then come from memory, and each frame is read from
// the file about once instead of once per window that holds it.
//
// The decoding pass of a rate runs on a thread of its own, with a decoder of
// its own, and reads wait only for the frames they need: an effect reading
// windows from the start of a long file works on them while the rest is
// still being decoded. The frames are those of the one pass either way.
//
// Not thread-safe otherwise: one thread at a time, as the host calls its
// effects.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/audio_error.h"

namespace svhost {

class CacheFile;
class SndfileReader;

class AudioSource {
 public:
  // Sample rates and channel counts outside these are taken as damage.
  static constexpr int kMinRate = 1000;
  static constexpr int kMaxRate = 768000;
  static constexpr int kMaxChannels = 256;

  // Opens and checks `path` at once: it must exist, be a readable audio file
  // in a format libsndfile reads (WAV, AIFF, FLAC, Ogg, MP3 and more), have
  // at least one frame, a plausible rate and channel count, and decode.
  // Compressed data is decoded whole once to learn its length: a file that
  // decodes to fewer frames than its header declares is refused as damaged.
  // MPEG audio is as long as it decodes to: a stream cut off before the
  // bytes its length tag counts is refused as damaged, and a tag whose
  // length disagrees with the stream is reported (LengthNote). MP3 is
  // gapless: a tagged file's encoder delay and padding are cut away.
  // Throws AudioError naming the file and the problem.
  static std::shared_ptr<AudioSource> Open(const std::string& path);
  ~AudioSource();
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  const std::string& Path() const;
  int SampleRate() const;
  int Channels() const;
  int64_t Frames() const;
  double DurationSeconds() const;
  std::string FormatName() const;
  // What opening found worth telling the user without refusing the file (an
  // MPEG length tag that disagrees with its stream), or "".
  const std::string& LengthNote() const { return lengthNote_; }
  // The number of frames the source has at `rate` (the same duration).
  int64_t FramesAt(int rate) const;

  // Writes `frame_count` frames from `first_frame` (frames of `rate`) as
  // interleaved signed 16-bit stereo, left first, into `out` (2 × count
  // samples). Frames before 0 or past the end are silence. Mono is given to
  // both sides; of more channels the first two are taken. Other bit depths
  // are rounded to nearest and clipped; 16-bit data at its own rate comes out
  // unchanged. Throws AudioError for a rate outside kMinRate..kMaxRate, a
  // negative count, or a file that turns out damaged while decoding.
  void ReadStereo16(int64_t first_frame, int64_t frame_count, int rate, int16_t* out);

  // The same frames without a copy, for a short read that lies wholly inside
  // the source: a pointer into the read-ahead block, which the pointer keeps
  // alive (a refill while it is held goes to a fresh block). The frames are
  // read-only. Null when the read is not of that kind (or `rate` is out of
  // range): ReadStereo16 then serves it. Throws AudioError as ReadStereo16.
  std::shared_ptr<const int16_t> ViewStereo16(int64_t first_frame, int64_t frame_count, int rate);

  // Whether the source's samples hold more than 16 bits (24- or 32-bit PCM,
  // 24-bit FLAC, float data): reading them at 16 bits would lose some.
  bool DeepSamples() const;

  // The same frames as ReadStereo16 as 24-bit samples (full scale 2^23) in
  // int32_t: a source of 16 bits or fewer gives its 16-bit samples shifted
  // up 8 bits (exactly); a deeper one its own samples rounded to 24 bits
  // (24-bit data at its own rate comes out unchanged). Throws as
  // ReadStereo16.
  void ReadStereo24(int64_t first_frame, int64_t frame_count, int rate, int32_t* out);

 private:
  AudioSource(std::unique_ptr<SndfileReader> reader, int64_t frames);
  [[noreturn]] void Fail(const std::string& what) const;
  void ReadInside(int64_t first, int64_t count, int rate, int16_t* out);
  void ReadFromFile(int64_t first, int64_t count, int rate, int16_t* out);
  void ReadDirect(int64_t first, int64_t count, int16_t* out);
  void ReadInside24(int64_t first, int64_t count, int rate, int32_t* out);
  // Checks a read and fills what lies outside the source with silence;
  // the inside frames are read by `inside(first, count, out)`.
  template <typename Sample, typename ReadInsideFrames>
  void ReadWindow(int64_t first_frame, int64_t frame_count, int rate, Sample* out, ReadInsideFrames inside);
  void FillBlock(int64_t first, int rate);
  // The decoded frames at `rate`, of 16-bit samples or (`wide`) 24-bit.
  CacheFile& CacheFor(int rate, bool wide);

  // Frames [first, first + count) at `rate`, interleaved stereo; rate 0
  // when it holds nothing. Shared with the views handed out of it.
  struct Block {
    int rate = 0;
    int64_t first = 0, count = 0;
    std::shared_ptr<std::vector<int16_t>> stereo;
    bool Holds(int64_t from, int64_t n, int at) const {
      return at == rate && from >= first && from + n <= first + count;
    }
  };

  std::unique_ptr<SndfileReader> reader_;
  int64_t frames_; // what the source holds at its own rate
  std::string lengthNote_;
  Block block_;
  std::vector<int16_t> narrow_;                                       // a 24-bit read's 16-bit samples, reused
  std::map<std::pair<int, bool>, std::unique_ptr<CacheFile>> caches_; // by rate and width
  std::map<std::pair<int, bool>, std::string> failures_;
  std::vector<std::thread> decoders_; // joined before the caches go
};

} // namespace svhost
