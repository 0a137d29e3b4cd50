// Encodes pictures and sound into a video file as they are made, through
// FFmpeg's libraries: nothing is kept but the encoders' own look-ahead, so
// memory stays bounded whatever the length. The bytes go to an OutputFile
// (svhost's safe output): the caller commits it after Finish(), and an
// encoder dropped before that leaves nothing at the target.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "frame_sink.h"
#include "video_format.h"

namespace svhost {

class OutputFile;

struct VideoError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class VideoEncoder : public FrameSink {
 public:
  // Opens the encoders and writes the container's header into `out`.
  // Throws VideoError (naming the file) or OutputError.
  VideoEncoder(OutputFile& out, const VideoSettings& settings);
  ~VideoEncoder() override;
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // The next picture: `width` x `height` pixels of Cairo's ARGB32 (native
  // 0xAARRGGBB words), rows `stride` bytes apart, scaled to the file's size
  // when it differs. Its time is the number of pictures before it, in
  // frames of the settings' rate.
  // A picture of a file with alpha (ProRes 4444) keeps it, its colours
  // unpremultiplied first.
  void AddPicture(const unsigned char* argb, int stride, int width, int height) override;

  // The next `frames` frames of sound, interleaved signed 24-bit stereo in
  // int32_t (full scale 2^23) at kVideoAudioRate, following the sound added
  // before: stored at settings.soundBits, rounded to the nearest 16-bit
  // level (halves away from zero) for a 16-bit file. Ignored for a file
  // without sound track.
  void AddSound(const int32_t* stereo, int64_t frames) override;

  // Drains the encoders and writes the container's trailer. The file is
  // complete once the caller commits `out`.
  void Finish();

  // The encoders, the muxer and their buffers (reached by FFmpeg's output
  // callbacks too).
  struct State;

 private:
  std::unique_ptr<State> state_;
};

} // namespace svhost
