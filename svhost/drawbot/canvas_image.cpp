/*
 * Converts a plug-in's pixel buffer into a CanvasImage. Describe maps each Drawbot layout to the
 * byte offset of every channel within one pixel. ImageFromBuffer then walks the rows by rowBytes,
 * reads each channel through those offsets and packs one premultiplied ARGB word per pixel.
 */
#include "canvas_image.h"

namespace svhost {

namespace {

// Where each channel sits in a pixel of a layout; alpha -1 for none.
struct LayoutBytes {
  int bytesPerPixel, red, green, blue, alpha;
  bool premultiplied;
};

bool Describe(DRAWBOT_PixelLayout layout, LayoutBytes* out) {
  switch (layout) {
    // For 24BGR a pixel is 3 bytes with blue first, so red sits at offset 2 and blue at 0. Layouts
    // without alpha are marked premultiplied, so their colours pass through unchanged and alpha
    // reads as 255.
    case kDRAWBOT_PixelLayout_24RGB: *out = {3, 0, 1, 2, -1, true}; return true;
    case kDRAWBOT_PixelLayout_24BGR: *out = {3, 2, 1, 0, -1, true}; return true;
    case kDRAWBOT_PixelLayout_32RGB: *out = {4, 1, 2, 3, -1, true}; return true;
    case kDRAWBOT_PixelLayout_32BGR: *out = {4, 2, 1, 0, -1, true}; return true;
    case kDRAWBOT_PixelLayout_32ARGB_Straight: *out = {4, 1, 2, 3, 0, false}; return true;
    case kDRAWBOT_PixelLayout_32ARGB_Premul: *out = {4, 1, 2, 3, 0, true}; return true;
    case kDRAWBOT_PixelLayout_32BGRA_Straight: *out = {4, 2, 1, 0, 3, false}; return true;
    case kDRAWBOT_PixelLayout_32BGRA_Premul: *out = {4, 2, 1, 0, 3, true}; return true;
    default: return false;
  }
}

// Rounds to nearest: c=200, a=128 gives (25600+127)/255 = 100, where the exact value is 100.39.
uint32_t Premultiply(uint32_t c, uint32_t a) { return (c * a + 127) / 255; }

} // namespace

bool ImageFromBuffer(A_long width, A_long height, A_long rowBytes, DRAWBOT_PixelLayout layout, const void* data,
                     CanvasImage* out) {
  LayoutBytes l{};
  // A null buffer is refused only when there is at least one pixel; a zero-width or zero-height
  // image needs no data.
  if (!Describe(layout, &l) || width < 0 || height < 0 || (width > 0 && height > 0 && !data)) return false;
  // Widened to 64 bits so that a large width times 4 cannot overflow before the row length is
  // compared.
  if (int64_t(rowBytes) < int64_t(width) * l.bytesPerPixel) return false;
  out->width = width;
  out->height = height;
  // The output is touched only after every check has passed, so a refused buffer leaves `out` as
  // it was.
  out->argb.assign(size_t(width) * size_t(height), 0);
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (A_long y = 0; y < height; ++y) {
    const uint8_t* row = bytes + size_t(y) * size_t(rowBytes);
    for (A_long x = 0; x < width; ++x) {
      const uint8_t* p = row + size_t(x) * l.bytesPerPixel;
      uint32_t a = l.alpha < 0 ? 255 : p[l.alpha], r = p[l.red], g = p[l.green], b = p[l.blue];
      if (!l.premultiplied) {
        r = Premultiply(r, a);
        g = Premultiply(g, a);
        b = Premultiply(b, a);
      }
      out->argb[size_t(y) * size_t(width) + size_t(x)] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  return true;
}

} // namespace svhost
