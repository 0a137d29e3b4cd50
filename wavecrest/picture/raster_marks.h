// Raster marks drawn straight into an 8-bit frame: the green mark pixel,
// alpha halving of a rectangle or of its outline, a 5-row bitmap font of
// sixteen glyphs, the two captions made of it, and the range box.
//
// Every operation clips the same way: a pixel is touched only when
// 0 < x < width and 0 < y < height, so column 0 and row 0 are never written.
// Coordinates are the picture's own (layer pixels); a frame that holds the
// picture at a reduced resolution keeps only the pixels on its sample grid.
// The order in which cells are dimmed and pixels lit decides the exact bytes
// where cells overlap, and is kept as described beside each function.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wavecrest {

// An 8-bit frame: four bytes per pixel in the order alpha, red, green, blue.
// `width` and `height` are the picture's size in layer pixels. The frame
// holds every stepX-th column and stepY-th row of it (1, 1: every pixel):
// picture pixel (x, y) with x % stepX == 0 and y % stepY == 0 starts at byte
// ((y / stepY) * P + x / stepX) * 4 of `data`, P = rowbytes >> 2, and every
// other picture pixel is not held. A reduced frame is thus exactly the full
// picture sampled at its top-left pixels, as a host's downsampled render
// stands for it.
struct RasterFrame {
  uint8_t* data;
  int width;
  int height;
  int rowbytes;
  int stepX = 1;
  int stepY = 1;
};

enum PixelByte : int { kAlpha = 0, kRed = 1, kGreen = 2, kBlue = 3 };

// The frame's index of picture column or row `v` at sampling step `step`, or
// -1 where the frame does not hold it (off its grid, or before its first
// column or row). Step 1 is tested first: a full frame pays no division.
inline int HeldIndex(int v, int step) {
  if (v < 0) return -1;
  if (step == 1) return v;
  return v % step == 0 ? v / step : -1;
}

// Whether the frame holds picture pixel (x, y) (its sample grid only, no
// clipping).
inline bool Holds(const RasterFrame& frame, int x, int y) {
  return HeldIndex(x, frame.stepX) != -1 && HeldIndex(y, frame.stepY) != -1;
}

// The first byte of the frame's row that holds picture row y, or nullptr
// where the frame does not hold that row; no clipping.
inline uint8_t* HeldRow(const RasterFrame& frame, int y) {
  const int row = HeldIndex(y, frame.stepY);
  if (row == -1) return nullptr;
  const std::ptrdiff_t pixelsPerRow = frame.rowbytes >> 2;
  return frame.data + static_cast<std::ptrdiff_t>(row) * pixelsPerRow * 4;
}

// The four bytes of picture pixel (x, y), or nullptr where the frame does not
// hold it; no clipping.
inline uint8_t* PixelAt(const RasterFrame& frame, int x, int y) {
  const int column = HeldIndex(x, frame.stepX);
  uint8_t* row = column == -1 ? nullptr : HeldRow(frame, y);
  return row == nullptr ? nullptr : row + static_cast<std::ptrdiff_t>(column) * 4;
}

// The frame's columns [first, end) that hold the picture's columns
// left <= x < right: a run of adjacent pixels in each held row, which a long
// fill writes without testing pixel by pixel.
struct HeldSpan {
  int first, end;
};
inline int CeilDivide(int a, int b) { return a >= 0 ? (a + b - 1) / b : -(-a / b); }
inline HeldSpan HeldColumns(const RasterFrame& frame, int left, int right) {
  return {CeilDivide(left, frame.stepX), CeilDivide(right, frame.stepX)};
}

inline bool InsideClip(const RasterFrame& frame, int x, int y) {
  return x > 0 && x < frame.width && y > 0 && y < frame.height;
}

enum class Glyph : int { kS, kP, kR, kE, kC, kT, kU, kM, kPlus, kA, kN, kG, kO, kOne, kTwo, kThree };
enum class Caption : int { kSpectrum, kOutputs }; // "SPECTRUM+RANGES", "OUTPUTS"

// The digit glyph of range number 1, 2 or 3.
Glyph DigitGlyph(int rangeNumber);

// Alpha and green to 255; red and blue keep their values.
void PlotMark(const RasterFrame& frame, int x, int y);

// Halves (rounding down) the alpha of left <= x <= right, top <= y <= bottom.
void DimCell(const RasterFrame& frame, int top, int bottom, int left, int right);

// Halves the alpha along rows top and bottom (x from left to right, when
// left <= right), then along columns left and right (y from top to bottom,
// when top <= bottom). The corners are on both passes and halved twice.
void DimOutline(const RasterFrame& frame, int top, int bottom, int left, int right);

// Dims the glyph's cell, then marks its lit pixels row by row; (x, y) is the
// top-left of the 5-row bitmap.
void DrawGlyph(const RasterFrame& frame, Glyph glyph, int x, int y);

// Draws the caption's glyphs left to right at their offsets on row y.
void DrawCaption(const RasterFrame& frame, Caption caption, int x, int y);

// Marks the box's outline, then dims a ring just outside it and a ring just
// inside it.
void DrawRangeBox(const RasterFrame& frame, int top, int bottom, int left, int right);

} // namespace wavecrest
