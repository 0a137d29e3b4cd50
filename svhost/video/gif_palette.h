// The 256 colours of a GIF picture, made for the picture: a median cut of
// its colours (the box of colours with the widest spread split at its
// median, until there are 256 boxes, each giving its mean), then each
// pixel the nearest palette colour with Floyd-Steinberg dithering (the
// error spread onto the pixels not yet done), so that gradients keep their
// look. A picture of 256 colours or fewer keeps them exactly.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace svhost {

struct GifPalette {
  std::vector<std::array<uint8_t, 3>> colours; // red, green, blue; at most 256
};

// The palette of a picture of Cairo's ARGB32 words (opaque), rows `stride`
// bytes apart.
GifPalette MakeGifPalette(const unsigned char* argb, int stride, int width, int height);

// The picture as indices into `palette`, dithered, rows `linesize` bytes
// apart.
void MapToGifPalette(const unsigned char* argb, int stride, int width, int height, const GifPalette& palette,
                     uint8_t* indices, int linesize);

} // namespace svhost
