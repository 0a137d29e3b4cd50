// Pixel work on described images (PluginRasterInfo) that needs no host:
// converted copies, field interleaving, clearing a rectangle and scaling
// alpha. Every row access stays within the row's stride, so a description
// whose pixel size does not match the memory never reaches past a row.
#pragma once

#include "plugin_records.h"

#include <cstdint>

// Copies src into dst, same size expected: each row gets
// min(widths) x dst.bytesPerPixel bytes; when the layouts place the channels
// differently, every pixel of dst is then permuted from src's channel order
// into dst's (elements of 4, 2 or 1 bytes by dst's pixel size).
void ConvertedCopy(const PluginRasterInfo& src, const PluginRasterInfo& dst);

// Copies every other row of from into into: rows 0, 2, 4 ... when evenRows
// is set, else rows 1, 3, 5 ...; min(widths) x into.bytesPerPixel bytes over
// min(heights) rows.
void InterleaveRows(const PluginRasterInfo& into, const PluginRasterInfo& from, bool evenRows);

// Zeroes the pixels of rows top..bottom (bottom included) and columns
// left..right (right excluded), clipped to the image.
void ClearRect(const PluginRasterInfo& image, const PluginRect& rect);

enum class AlphaKind { Eight, Deep, Float };

// Scales the alpha of every pixel: 8-bit and 16-bit alpha = (alpha x lv) >> 8,
// float alpha x level (in float). Colour channels stay.
void ScaleAlpha(void* data, int32_t width, int32_t height, int32_t rowBytes, AlphaKind kind, int32_t lv, double level);
