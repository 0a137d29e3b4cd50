// A libsndfile decoder that delivers any source as normalised stereo frames.
// MPEG audio is decoded by libmpg123 itself (MpegDecoder): libsndfile would
// end a stream without a length tag at its estimated length. What neither
// reads (AAC, Opus in WebM, the sound of a video file...) goes to FFmpeg's
// libraries (FfmpegDecoder).
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/mpeg_length_tag.h"

namespace svhost {

class FfmpegDecoder;
class MpegDecoder;

// What this host reads, as a refusal lists it.
extern const char* const kFormatsRead;

class SndfileReader {
 public:
  // Opens and checks the header; throws AudioError naming the file.
  explicit SndfileReader(const std::string& path);
  ~SndfileReader();
  SndfileReader(const SndfileReader&) = delete;
  SndfileReader& operator=(const SndfileReader&) = delete;

  const std::string& Path() const { return path_; }
  // The rate and channels, and as frames the length the header declares
  // (for MPEG without a length tag, an estimate: see LengthDeclared).
  const SF_INFO& Info() const { return info_; }
  // Whether Info().frames is what the file says it holds, so that decoding
  // fewer frames means damage; false for an MPEG stream without a length
  // tag, which is as long as it decodes to.
  bool LengthDeclared() const { return length_declared_; }
  // Whether the source is MPEG audio, decoded by libmpg123.
  bool IsMpeg() const { return mpeg_ != nullptr; }
  // MPEG audio: what its length tag says, when it has one (then Info().frames
  // is the length libmpg123 takes from it, which the stream need not match).
  const std::optional<MpegLengthTag>& LengthTag() const { return length_tag_; }
  // "WAV (Microsoft), Signed 16 bit PCM" and the like.
  std::string FormatName() const;
  // True for plain PCM and float data, where a seek lands on the exact frame
  // and a frame decodes the same whatever was read before it.
  bool IsUncompressed() const;

  // Whether the samples hold more than 16 bits: 24- and 32-bit PCM (FLAC
  // too), float data, and FFmpeg's lossless 24-bit streams. What 16 bits
  // hold is all that lossy codecs and MP3 are taken to give.
  bool DeepSamples() const;

  void Seek(int64_t frame);
  // Reads up to `frames` frames as interleaved stereo doubles (full scale
  // 1.0) into `stereo`; returns how many it read, fewer only at the end of
  // the data. Throws AudioError when the decoder reports damage.
  int64_t ReadStereo(double* stereo, int64_t frames);
  // The same as signed 16-bit stereo, converted as SampleToInt16 does.
  int64_t ReadStereo16(int16_t* stereo, int64_t frames);
  // The same as 24-bit stereo in int32_t, converted as SampleToInt24 does.
  int64_t ReadStereo24(int32_t* stereo, int64_t frames);
  // Decodes from the current frame to the end of the data and returns how
  // many frames that was. Throws AudioError when the decoder reports damage.
  int64_t DecodeToEnd();

 private:
  [[noreturn]] void Fail(const std::string& what) const;
  // 16-bit stereo data read as it is.
  int64_t ReadStereoShorts(int16_t* stereo, int64_t frames);
  // Up to `frames` frames of all channels as doubles, from the decoder.
  sf_count_t ReadDoubles(double* samples, sf_count_t frames);
  // Reads up to `frames` frames block by block with `read` (an sf_readf_*
  // function) and hands each frame and its index to `put`.
  template <typename Sample, typename ReadBlock, typename PutFrame>
  int64_t ReadBlocks(std::vector<Sample>& scratch, int64_t frames, ReadBlock read, PutFrame put);

  std::string path_;
  SNDFILE* file_ = nullptr;
  SF_INFO info_{};
  std::unique_ptr<MpegDecoder> mpeg_;
  std::unique_ptr<FfmpegDecoder> ffmpeg_;
  bool length_declared_ = true;
  std::optional<MpegLengthTag> length_tag_;
  int64_t position_ = 0;
  std::vector<double> scratch_;
  std::vector<short> scratch16_;
};

} // namespace svhost
