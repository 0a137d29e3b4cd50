/*
 * Writes each picture it is given as one PNG file. Cairo's premultiplied native words become
 * straight RGBA bytes, and each file is named after the next composition frame, counting up from
 * `first`.
 */
#include "png_sequence.h"

#include <cstddef>
#include <filesystem>
#include <utility>

#include "output/output_file.h"
#include "render/png_file.h"

namespace svhost {

PngSequence::PngSequence(std::string folder, ImageNamePattern pattern, int64_t first)
    : folder_(std::move(folder)), pattern_(std::move(pattern)), next_(first) {}

std::string PngSequence::PathOf(int64_t frame) const {
  return (std::filesystem::path(folder_) / pattern_.Name(frame)).string();
}

void PngSequence::AddPicture(const unsigned char* argb, int stride, int width, int height) {
  // Cairo's premultiplied words as PNG's straight RGBA bytes.
  RgbaImage image;
  image.width = width;
  image.height = height;
  image.rgba.resize(size_t(width) * size_t(height) * 4);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(argb + ptrdiff_t(y) * stride);
    for (int x = 0; x < width; ++x) {
      const uint32_t p = StraightArgb(row[x]);
      uint8_t* out = &image.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
      out[0] = uint8_t(p >> 16);
      out[1] = uint8_t(p >> 8);
      out[2] = uint8_t(p);
      out[3] = uint8_t(p >> 24);
    }
  }
  // The frame number advances before the file is written. The file's folder, including any folder
  // its name adds, is created first.
  const std::string path = PathOf(next_++);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  WriteOutputFile(path, EncodePng(image));
}

} // namespace svhost
