/*
 * Converts pixels between each format's bytes and four doubles, for the image code to work on.
 * Reads divide by the format's maximum, 255 for 8-bit and 32768 for 16-bit, and leave floats as
 * stored. Writes round and clamp integers back through Quantise. BGRA differs from ARGB only in
 * byte order, which Read and Write reverse.
 */
#include "pixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pf_suites.h"

namespace svhost {

namespace {

constexpr double kDeepMax = 32768.0; // 16-bit channels run from 0 to 32768

// Rounds to the nearest step and clamps. Example: 0.5 at 255 is floor(128.0) = 128; 1.2 at 32768
// clamps to 32768.
double Quantise(double v, double max) { return std::clamp(std::floor(v * max + 0.5), 0.0, max); }

template <typename Element>
void ReadElements(const unsigned char* p, double (&e)[4], double scale) {
  // memcpy reads the elements without assuming the pixel bytes are aligned for Element.
  Element v[4];
  std::memcpy(v, p, sizeof v);
  for (int i = 0; i < 4; ++i) e[i] = double(v[i]) / scale;
}

} // namespace

int BytesPerPixel(A_long format) {
  switch (format) {
    case PF_PixelFormat_ARGB32:
    case PF_PixelFormat_BGRA32: return 4;
    case PF_PixelFormat_ARGB64: return 8;
    case PF_PixelFormat_ARGB128: return 16;
    // 0 marks an unknown format; Usable and WorldStore::Allocate reject it.
    default: return 0;
  }
}

A_long FormatByFlags(const PF_EffectWorld& world) {
  return (world.world_flags & PF_WorldFlag_DEEP) ? A_long(PF_PixelFormat_ARGB64) : A_long(PF_PixelFormat_ARGB32);
}

bool WorldView::Usable() const {
  const int bpp = BytesPerPixel(format);
  // The row width is computed in int64 so that a large width times bpp cannot overflow.
  return world && world->data && bpp && world->width > 0 && world->height > 0 &&
         int64_t(world->rowbytes) >= int64_t(world->width) * bpp;
}

bool WorldView::Contains(A_long x, A_long y) const { return x >= 0 && y >= 0 && x < world->width && y < world->height; }

unsigned char* WorldView::At(A_long x, A_long y) const {
  // The offsets are computed in int64 so that y * rowbytes cannot overflow A_long on large images.
  return reinterpret_cast<unsigned char*>(world->data) + int64_t(y) * world->rowbytes +
         int64_t(x) * BytesPerPixel(format);
}

Rgba WorldView::Read(A_long x, A_long y) const {
  const unsigned char* p = At(x, y);
  double e[4];
  switch (format) {
    case PF_PixelFormat_ARGB64: ReadElements<A_u_short>(p, e, kDeepMax); break;
    case PF_PixelFormat_ARGB128: ReadElements<float>(p, e, 1.0); break;
    default: ReadElements<A_u_char>(p, e, 255.0); break;
  }
  // BGRA memory order is blue, green, red, alpha, so element 3 is alpha.
  if (format == PF_PixelFormat_BGRA32) return Rgba{e[3], e[2], e[1], e[0]};
  return Rgba{e[0], e[1], e[2], e[3]};
}

void WorldView::Write(A_long x, A_long y, const Rgba& pixel) const {
  unsigned char* p = At(x, y);
  const double argb[4] = {pixel.alpha, pixel.red, pixel.green, pixel.blue};
  switch (format) {
    case PF_PixelFormat_ARGB64: {
      A_u_short v[4];
      for (int i = 0; i < 4; ++i) v[i] = A_u_short(Quantise(argb[i], kDeepMax));
      std::memcpy(p, v, sizeof v);
      break;
    }
    case PF_PixelFormat_ARGB128: {
      float v[4];
      // Float channels are stored as they are, without rounding or clamping.
      for (int i = 0; i < 4; ++i) v[i] = float(argb[i]);
      std::memcpy(p, v, sizeof v);
      break;
    }
    case PF_PixelFormat_BGRA32:
      // The ARGB values are written in reverse for BGRA's byte order.
      for (int i = 0; i < 4; ++i) p[i] = A_u_char(Quantise(argb[3 - i], 255.0));
      break;
    default:
      for (int i = 0; i < 4; ++i) p[i] = A_u_char(Quantise(argb[i], 255.0));
      break;
  }
}

} // namespace svhost
