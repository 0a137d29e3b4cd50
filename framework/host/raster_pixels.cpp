/*
 * Row-wise pixel operations on described images, each row reached as data + y × rowBytes, so a
 * negative stride walks upward. Byte counts per row are cut to |rowBytes| of every image involved.
 * ConvertedCopy copies raw bytes, then permutes the destination's pixels in place when the two
 * channel orders differ. InterleaveRows, ClearRect and ScaleAlpha do no conversion.
 */
#include "raster_pixels.h"

#include "pixel_layout.h"

#include <algorithm>
#include <cstring>

namespace {

int64_t Stride(int32_t rowBytes) { return rowBytes < 0 ? -int64_t(rowBytes) : int64_t(rowBytes); }

// `want` bytes of a row, cut to what every given stride leaves.
int64_t RowSpan(int64_t want, int32_t rowBytesA, int32_t rowBytesB) {
  // With want 400 and strides 384 and -512 the result is 384; a negative want gives 0.
  return std::max<int64_t>(0, std::min({want, Stride(rowBytesA), Stride(rowBytesB)}));
}

uint8_t* RowOf(const PluginRasterInfo& image, int32_t y) {
  return static_cast<uint8_t*>(image.data) + int64_t(y) * image.rowBytes;
}

void CopyRow(const PluginRasterInfo& dst, const PluginRasterInfo& src, int32_t y, int64_t bytes) {
  if (bytes > 0) std::memcpy(RowOf(dst, y), RowOf(src, y), size_t(bytes));
}

// Elements are 32-bit for 16-byte pixels, 16-bit for 8-byte pixels, else bytes.
int ElementSize(int32_t bytesPerPixel) { return bytesPerPixel == 16 ? 4 : bytesPerPixel == 8 ? 2 : 1; }

bool SamePositions(const ChannelPositions& a, const ChannelPositions& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// All four elements are read into temporaries before any write, so swapped positions such as red
// and blue do not overwrite each other; 4 bytes hold the largest element.
void PermutePixel(uint8_t* pixel, int elem, const ChannelPositions& from, const ChannelPositions& to) {
  uint8_t r[4], g[4], b[4], a[4];
  std::memcpy(r, pixel + from.red * elem, elem);
  std::memcpy(g, pixel + from.green * elem, elem);
  std::memcpy(b, pixel + from.blue * elem, elem);
  std::memcpy(a, pixel + from.alpha * elem, elem);
  std::memcpy(pixel + to.red * elem, r, elem);
  std::memcpy(pixel + to.green * elem, g, elem);
  std::memcpy(pixel + to.blue * elem, b, elem);
  std::memcpy(pixel + to.alpha * elem, a, elem);
}

void PermuteImage(const PluginRasterInfo& image, const ChannelPositions& from, const ChannelPositions& to) {
  const int elem = ElementSize(image.bytesPerPixel);
  // Sizes 4, 8 and 16 pass; a 3-byte pixel (1-byte elements) is left alone.
  if (image.bytesPerPixel < 4 * elem) return; // the four channels would not fit a pixel
  // Pixels per row are also cut to what the stride holds: width 100 at rowBytes 256 with 4-byte
  // pixels permutes 64.
  const int64_t perRow = std::min<int64_t>(image.width, Stride(image.rowBytes) / image.bytesPerPixel);
  for (int32_t y = 0; y < image.height; ++y) {
    uint8_t* row = RowOf(image, y);
    for (int64_t x = 0; x < perRow; ++x) PermutePixel(row + x * image.bytesPerPixel, elem, from, to);
  }
}

template <typename Pixel, typename Scale>
void ScaleAlphaOf(void* data, int32_t width, int32_t height, int32_t rowBytes, Scale scale) {
  // The same stride cut as PermuteImage, counted in sizeof(Pixel).
  const int64_t perRow = std::min<int64_t>(width, Stride(rowBytes) / int64_t(sizeof(Pixel)));
  for (int32_t y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<Pixel*>(static_cast<uint8_t*>(data) + int64_t(y) * rowBytes);
    for (int64_t x = 0; x < perRow; ++x) row[x].alpha = scale(row[x].alpha);
  }
}

} // namespace

void ConvertedCopy(const PluginRasterInfo& src, const PluginRasterInfo& dst) {
  // Source rows are read with dst's pixel size: widths 100 and 80 with 8-byte dst pixels copy 640
  // bytes per row, then cut to both strides.
  const int32_t rows = std::min(src.height, dst.height);
  const int64_t bytes =
      RowSpan(int64_t(std::min(src.width, dst.width)) * dst.bytesPerPixel, src.rowBytes, dst.rowBytes);
  for (int32_t y = 0; y < rows; ++y) CopyRow(dst, src, y, bytes);

  // Same layout code means the raw copy is already the result.
  if (src.layout == dst.layout) return;
  ChannelPositions from{}, to{};
  if (!ChannelPositionsOf(DescribePixelLayout(src.layout).order, &from) ||
      !ChannelPositionsOf(DescribePixelLayout(dst.layout).order, &to) || SamePositions(from, to)) {
    return;
  }
  // Reorders dst in place, from src's channel positions to dst's, with elements sized by dst's
  // pixel size.
  PermuteImage(dst, from, to);
}

void InterleaveRows(const PluginRasterInfo& into, const PluginRasterInfo& from, bool evenRows) {
  const int32_t rows = std::min(into.height, from.height);
  const int64_t bytes =
      RowSpan(int64_t(std::min(into.width, from.width)) * into.bytesPerPixel, into.rowBytes, from.rowBytes);
  // Starts at row 0 or 1 and steps by 2, within the shorter image's height.
  for (int32_t y = evenRows ? 0 : 1; y < rows; y += 2) CopyRow(into, from, y, bytes);
}

void ClearRect(const PluginRasterInfo& image, const PluginRect& rect) {
  // Example: rect top -5, left 10, bottom 3, right 300 on a 200×100 image of 4-byte pixels clears
  // rows 0..3, bytes 40..800 of each row, provided the stride is at least 800.
  const int32_t top = std::max<int32_t>(rect.top, 0);
  const int32_t bottom = std::min<int32_t>(rect.bottom, image.height - 1);
  const int64_t begin = int64_t(std::max<int32_t>(rect.left, 0)) * image.bytesPerPixel;
  const int64_t end =
      std::min(int64_t(std::min<int32_t>(rect.right, image.width)) * image.bytesPerPixel, Stride(image.rowBytes));
  // Tests the unclipped rect.top against rect.bottom; clipping that leaves top past bottom just
  // runs the loop zero times, and end <= begin covers left >= right or a left past the row's end.
  if (rect.top > rect.bottom || end <= begin) return;
  for (int32_t y = top; y <= bottom; ++y) std::memset(RowOf(image, y) + begin, 0, size_t(end - begin));
}

void ScaleAlpha(void* data, int32_t width, int32_t height, int32_t rowBytes, AlphaKind kind, int32_t lv, double level) {
  // lv drives the 8-bit and 16-bit cases and level the float case; each ignores the other.
  switch (kind) {
    case AlphaKind::Float: {
      const float f = float(level);
      ScaleAlphaOf<PF_PixelFloat>(data, width, height, rowBytes, [f](float a) { return a * f; });
      break;
    }
    case AlphaKind::Deep:
      // (a × lv) >> 8: lv 256 leaves alpha as it was, and lv 128 halves it, so 200 becomes 100.
      ScaleAlphaOf<PF_Pixel16>(data, width, height, rowBytes,
                               [lv](A_u_short a) { return A_u_short((int32_t(a) * lv) >> 8); });
      break;
    case AlphaKind::Eight:
      ScaleAlphaOf<PF_Pixel8>(data, width, height, rowBytes,
                              [lv](A_u_char a) { return A_u_char((int32_t(a) * lv) >> 8); });
      break;
  }
}
