// Where a render's frames go, one after another: a video file's encoders
// or a sequence of images. The encoding thread hands each piece to one.
#pragma once

#include <algorithm>
#include <cstdint>

namespace svhost {

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // The next picture: `width` x `height` pixels of Cairo's ARGB32 (native
  // 0xAARRGGBB words, colours premultiplied by alpha), rows `stride` bytes
  // apart.
  virtual void AddPicture(const unsigned char* argb, int stride, int width, int height) = 0;
  // The next `frames` frames of sound, interleaved signed 24-bit stereo in
  // int32_t (full scale 2^23).
  virtual void AddSound(const int32_t* stereo, int64_t frames) = 0;
};

// A premultiplied ARGB word with its colour divided by its alpha again, to
// the nearest level (files with alpha keep colour and alpha apart).
inline uint32_t StraightArgb(uint32_t p) {
  const uint32_t a = p >> 24;
  if (a == 255 || a == 0) return a == 0 ? 0 : p;
  auto channel = [&](int shift) { return std::min<uint32_t>(255, (((p >> shift) & 255) * 255 + a / 2) / a); };
  return (a << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

} // namespace svhost
