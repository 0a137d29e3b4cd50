// The largest image svhost draws or writes. Larger sizes are refused before
// any pixel is allocated: a 30000 x 30000 frame alone needs 3.4 GB, and its
// copies and encoding several times that.
#pragma once

#include <cstdint>
#include <string>

namespace svhost {

// 8192 x 8192, or any other shape with as many pixels.
inline constexpr int64_t kMaxImagePixels = int64_t(1) << 26;

// Why an image of this size is refused ("" when it is not).
inline std::string ImageSizeProblem(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0 || width * height <= kMaxImagePixels) return "";
  return "the image would be " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than the " +
         std::to_string(kMaxImagePixels) + " (8192 x 8192) svhost draws";
}

} // namespace svhost
