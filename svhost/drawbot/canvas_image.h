// Images the plug-ins hand to the Drawbot supplier, kept in Cairo's pixel
// format (premultiplied ARGB in native 32-bit words).
#pragma once

#include <cstdint>
#include <vector>

#include "drawbot_suites.h"

namespace svhost {

struct CanvasImage {
  A_long width = 0, height = 0;
  std::vector<uint32_t> argb; // premultiplied, width x height, top row first
};

// Copies a buffer of one of the Drawbot pixel layouts. Layouts without alpha
// come out opaque; straight colours are multiplied by their alpha. False for
// a layout it does not know, a size below zero or rows shorter than a row of
// pixels.
bool ImageFromBuffer(A_long width, A_long height, A_long rowBytes, DRAWBOT_PixelLayout layout, const void* data,
                     CanvasImage* out);

} // namespace svhost
