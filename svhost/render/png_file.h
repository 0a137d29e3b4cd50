// PNG files of 8-bit worlds. A written file holds exactly the world's bytes:
// each pixel's alpha, red, green and blue reordered to RGBA, with no
// premultiplication, no colour management and no gamma or colour chunk, so
// reading it back gives the frame byte for byte.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "pf_effect.h"

namespace svhost {

struct PngError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An image as rows of RGBA bytes, packed (width * 4 bytes a row).
struct RgbaImage {
  A_long width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// The world's pixels as RGBA bytes (row padding left out).
RgbaImage WorldToRgba(const PF_EffectWorld& world);

// The PNG encoding of an image, 8 bits per channel, RGBA, not interlaced.
std::string EncodePng(const RgbaImage& image);

// Writes the world as a PNG as an OutputFile, so no half-written file is ever
// left at `path`. Throws std::runtime_error naming the file and the reason.
void WritePng(const PF_EffectWorld& world, const std::string& path);

// Reads an 8-bit RGBA PNG (what WritePng writes). Throws PngError naming the
// file for anything else or a damaged file.
RgbaImage ReadPng(const std::string& path);

// Reads any PNG (palette, grey, 16-bit, interlaced, with or without alpha)
// as 8-bit RGBA: an image without alpha is opaque, a palette's or a colour
// key's transparency becomes alpha. Images larger than svhost draws are
// refused from their header. Throws PngError naming the file.
RgbaImage ReadAnyPng(const std::string& path);

// An image as the worlds hold pixels (alpha, red, green, blue), row by row,
// alpha not premultiplied.
struct PixelImage {
  A_long width = 0, height = 0;
  std::shared_ptr<std::vector<PF_Pixel>> pixels;
};

// Reads any PNG as ReadAnyPng does, straight into the pixels it returns:
// the file is read as it decodes (never held whole, its signature checked
// first) and the image is held once, not once as RGBA and again as pixels.
PixelImage ReadAnyPngAsPixels(const std::string& path);

} // namespace svhost
