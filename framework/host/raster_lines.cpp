/*
 * Draws marker lines by first building one pixel's bytes for the image's layout, then stepping a
 * Bresenham line and copying that pixel to each point inside the image. MakeMarkerPixel fails for
 * a layout without channel positions or for a pixel size other than 4, 8 or 16 bytes, and then
 * nothing is drawn.
 */
#include "raster_lines.h"

#include "pixel_layout.h"

#include <cstdlib>
#include <cstring>

namespace {

// One pixel's bytes in the image's layout, ready to be copied into place.
struct MarkerPixel {
  // Sixteen bytes hold the largest pixel, four floats; size is how many bytes are copied per plot.
  uint8_t bytes[16];
  int32_t size;
};

template <typename Element>
void PutChannels(MarkerPixel* px, const ChannelPositions& pos, Element full, bool opaqueAlpha) {
  // Zero-initialised, so green and blue stay 0; the memcpy copies four elements, 4, 8 or 16 bytes,
  // matching px->size.
  Element channels[4] = {};
  channels[pos.red] = full;
  channels[pos.alpha] = opaqueAlpha ? full : Element(0);
  std::memcpy(px->bytes, channels, sizeof(channels));
}

// Full scale of a 16-bit element holding `bits` bits.
uint16_t FullWord(int32_t bits) { return bits >= 16 ? uint16_t(0xFFFF) : uint16_t((1u << bits) - 1u); }

bool MakeMarkerPixel(const PluginRasterInfo& image, bool opaqueAlpha, MarkerPixel* px) {
  const PixelLayoutInfo layout = DescribePixelLayout(image.layout);
  ChannelPositions pos{};
  if (!ChannelPositionsOf(layout.order, &pos)) return false;
  px->size = image.bytesPerPixel;
  switch (image.bytesPerPixel) {
    case 4: PutChannels<uint8_t>(px, pos, 255, opaqueAlpha); return true;
    // Full scale follows the layout's bits: 15 bits give 0x7FFF, 16 or more give 0xFFFF.
    case 8: PutChannels<uint16_t>(px, pos, FullWord(layout.bits), opaqueAlpha); return true;
    case 16: PutChannels<float>(px, pos, 1.0f, opaqueAlpha); return true;
    default: return false;
  }
}

void Plot(const PluginRasterInfo& image, const MarkerPixel& px, int32_t x, int32_t y) {
  if (x < 0 || x >= image.width || y < 0 || y >= image.height) return;
  // The whole pixel must end within |rowBytes|: with rowBytes 400 and 4-byte pixels, x stops at 99
  // whatever the width says.
  if (int64_t(x + 1) * px.size > std::abs(int64_t(image.rowBytes))) return; // never past the row
  // A negative rowBytes walks rows backwards from data.
  uint8_t* at = static_cast<uint8_t*>(image.data) + int64_t(y) * image.rowBytes + int64_t(x) * px.size;
  std::memcpy(at, px.bytes, size_t(px.size));
}

void Bresenham(const PluginRasterInfo& image, const MarkerPixel& px, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int32_t sx = x1 < x0 ? -1 : 1, sy = y1 < y0 ? -1 : 1;
  // The longer axis advances on every step, so major + 1 points are plotted, both ends included.
  const bool alongX = dx >= dy;
  const int32_t major = alongX ? dx : dy, minor = alongX ? dy : dx;
  // Trace (0,0) to (4,2): d starts at 0, and the line plots (0,0), (1,1), (2,1), (3,2), (4,2), as
  // d alternates between 0 (diagonal step) and -4 (step along x only).
  int32_t d = 2 * minor - major;
  int32_t x = x0, y = y0;
  for (int32_t i = 0; i <= major; ++i) {
    Plot(image, px, x, y);
    if (d < 0) {
      d += 2 * minor;
      if (alongX)
        x += sx;
      else
        y += sy;
    } else {
      d += 2 * (minor - major);
      x += sx;
      y += sy;
    }
  }
}

} // namespace

void DrawMarkerLine(const PluginRasterInfo& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool opaqueAlpha) {
  MarkerPixel px{};
  // With no usable pixel the line is skipped entirely.
  if (MakeMarkerPixel(image, opaqueAlpha, &px)) Bresenham(image, px, x0, y0, x1, y1);
}

void DrawMarkerCross(const PluginRasterInfo& image, bool opaqueAlpha) {
  // For a zero-width or zero-height image, right or bottom is -1, and Plot's bounds check rejects
  // every point.
  const int32_t right = image.width - 1, bottom = image.height - 1;
  DrawMarkerLine(image, 0, 0, right, bottom, opaqueAlpha);
  DrawMarkerLine(image, 0, bottom, right, 0, opaqueAlpha);
}
