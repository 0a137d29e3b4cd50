// An 8-bit ARGB frame for drawing tests, embedded in a larger buffer whose
// guard pixels around it must stay untouched, with an ASCII view of its
// alpha and green bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "picture/raster_marks.h"

namespace svtest {

using Argb = std::array<uint8_t, 4>;

class TestFrame {
 public:
  static constexpr int kGuard = 4;
  static constexpr uint8_t kGuardByte = 0xA5;

  TestFrame(int width, int height, Argb background)
      : width_(width),
        height_(height),
        stride_(width + 2 * kGuard),
        bytes_(static_cast<size_t>(stride_) * (height + 2 * kGuard) * 4, kGuardByte) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) Set(x, y, background);
  }

  wavecrest::RasterFrame Frame() { return {At(0, 0), width_, height_, stride_ * 4}; }

  Argb Pixel(int x, int y) const {
    const uint8_t* p = At(x, y);
    return {p[0], p[1], p[2], p[3]};
  }

  void Set(int x, int y, Argb value) {
    uint8_t* p = At(x, y);
    for (int i = 0; i < 4; ++i) p[i] = value[i];
  }

  // Guard bytes that no longer hold their initial value.
  int DamagedGuardBytes() const {
    int damaged = 0;
    for (int y = -kGuard; y < height_ + kGuard; ++y)
      for (int x = -kGuard; x < width_ + kGuard; ++x) {
        if (x >= 0 && x < width_ && y >= 0 && y < height_) continue;
        for (uint8_t byte : Pixel(x, y)) damaged += byte != kGuardByte;
      }
    return damaged;
  }

  // One character per pixel, a line per row: unlit pixels (green 0) show
  // their alpha as '.' 255, '-' 127, '=' 63, '~' 31; lit ones (green 255)
  // as '#' 255, '+' 127, '*' 63; anything else '?'.
  std::string Ascii() const {
    std::string out;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) out += Symbol(Pixel(x, y));
      out += '\n';
    }
    return out;
  }

 private:
  static char Symbol(const Argb& p) {
    const uint8_t alpha = p[wavecrest::kAlpha];
    if (p[wavecrest::kGreen] == 0) {
      switch (alpha) {
        case 255: return '.';
        case 127: return '-';
        case 63: return '=';
        case 31: return '~';
      }
    } else if (p[wavecrest::kGreen] == 255) {
      switch (alpha) {
        case 255: return '#';
        case 127: return '+';
        case 63: return '*';
      }
    }
    return '?';
  }

  uint8_t* At(int x, int y) { return &bytes_[(static_cast<size_t>(y + kGuard) * stride_ + x + kGuard) * 4]; }
  const uint8_t* At(int x, int y) const {
    return &bytes_[(static_cast<size_t>(y + kGuard) * stride_ + x + kGuard) * 4];
  }

  int width_, height_, stride_;
  std::vector<uint8_t> bytes_;
};

} // namespace svtest
