// Marker lines drawn straight into a described image: integer Bresenham
// lines in opaque red, in the channel order and depth of the image's layout.
#pragma once

#include "plugin_records.h"

#include <cstdint>

// The line from (x0, y0) to (x1, y1), both ends included; pixels outside the
// image are skipped. Red and alpha are full (255; (1 << bits) - 1 for 8-byte
// pixels; 1.0 for float pixels), green and blue 0; alpha is 0 unless
// opaqueAlpha. Images whose layout has no channel order, or whose pixel size
// is not 4, 8 or 16 bytes, are left alone.
void DrawMarkerLine(const PluginRasterInfo& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool opaqueAlpha);

// The two diagonals of the image.
void DrawMarkerCross(const PluginRasterInfo& image, bool opaqueAlpha);
