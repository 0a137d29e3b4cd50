// Pixels of the host's images in any of the formats it hands out: 8-bit ARGB
// and BGRA, 16-bit ARGB (0 to 32768) and 32-bit float ARGB. Image work reads
// and writes them as four channels in doubles, 0.0 to 1.0 for the integer
// formats.
#pragma once

#include "pf_effect.h"

namespace svhost {

// Bytes per pixel of a format ('argb', 'bgra', 'ae16', 'ae32'); 0 for others.
int BytesPerPixel(A_long format);

// The format of a world the host did not allocate: deep worlds are 16-bit,
// the others 8-bit ARGB.
A_long FormatByFlags(const PF_EffectWorld& world);

struct Rgba {
  double alpha = 0, red = 0, green = 0, blue = 0;
};

// A world and the format of its pixels. Coordinates are not checked: callers
// stay inside Contains().
struct WorldView {
  PF_EffectWorld* world;
  A_long format;

  bool Usable() const; // pixels, a known format, rows wide enough
  bool Contains(A_long x, A_long y) const;
  Rgba Read(A_long x, A_long y) const;
  // Integer formats round to the nearest step and clamp to their range.
  void Write(A_long x, A_long y, const Rgba& pixel) const;
  // The pixel's bytes, for exact copies between worlds of one format.
  unsigned char* At(A_long x, A_long y) const;
};

} // namespace svhost
