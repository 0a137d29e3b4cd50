#include "picture/raster_marks.h"

#include <algorithm>

namespace wavecrest {
namespace {

// A glyph: five bitmap rows ('#' lit) whose first character is column x, and
// the cell dimmed before drawing, from (x - 1, y - 1) to
// (x + cellRight, y + cellBottom). The odd shapes and cells are deliberate:
// they are how the picture has always looked.
struct GlyphShape {
  const char* rows[5];
  int cellRight;
  int cellBottom;
};

constexpr GlyphShape kGlyphs[] = {
    /* S    */ {{".###", "#...", ".##.", "...#", "###."}, 4, 5},
    /* P    */ {{"###.", "...#", "###.", "#...", "#..."}, 4, 5},
    /* R    */ {{"###.", "...#", "###.", "#..#", "#..#"}, 4, 5},
    /* E    */ {{".###", "#...", ".###", "#...", ".###"}, 4, 5},
    /* C    */ {{".###", "#...", "#...", "#...", ".###"}, 4, 5},
    /* T    */ {{"#####", ".....", "..#..", "..#..", "..#.."}, 5, 5},
    /* U    */ {{"#..#", "#..#", "#..#", "#..#", ".##."}, 5, 4},
    /* M    */ {{"#...#", "##.##", "#.#.#", "#...#", "#...#"}, 5, 5},
    /* Plus */ {{"...", ".#.", "###", ".#.", "..."}, 5, 5},
    /* A    */ {{"###.", "...#", "####", "#..#", "#..#"}, 4, 5},
    /* N    */ {{"###.", "#..#", "#..#", "#..#", "#..#"}, 5, 4},
    /* G    */ {{".###", "#...", "#.##", "#..#", ".###"}, 4, 5},
    /* O    */ {{".##.", "#..#", "#..#", "#..#", ".##."}, 5, 4},
    /* 1    */ {{".#.", "##.", ".#.", ".#.", "###"}, 3, 5},
    /* 2    */ {{".##.", "#..#", "..#.", ".#..", "####"}, 4, 5},
    /* 3    */ {{"###.", "...#", ".##.", "...#", "###."}, 4, 5},
};

struct PlacedGlyph {
  Glyph glyph;
  int offset;
};

constexpr PlacedGlyph kSpectrumCaption[] = {
    {Glyph::kS, 0},  {Glyph::kP, 5},  {Glyph::kE, 10}, {Glyph::kC, 15},    {Glyph::kT, 20},
    {Glyph::kR, 26}, {Glyph::kU, 31}, {Glyph::kM, 36}, {Glyph::kPlus, 44}, {Glyph::kR, 50},
    {Glyph::kA, 55}, {Glyph::kN, 60}, {Glyph::kG, 65}, {Glyph::kE, 70},    {Glyph::kS, 75},
};

constexpr PlacedGlyph kOutputsCaption[] = {
    {Glyph::kO, 0}, {Glyph::kU, 5}, {Glyph::kT, 10}, {Glyph::kP, 16}, {Glyph::kU, 21}, {Glyph::kT, 26}, {Glyph::kS, 32},
};

void HalveAlpha(const RasterFrame& frame, int x, int y) {
  uint8_t* pixel = PixelAt(frame, x, y);
  if (pixel != nullptr) pixel[kAlpha] = static_cast<uint8_t>(pixel[kAlpha] / 2);
}

// Halves the alpha of x in [left, right] on row y, within the clip.
void DimRow(const RasterFrame& frame, int y, int left, int right) {
  if (y <= 0 || y >= frame.height) return;
  for (int x = std::max(left, 1), end = std::min(right, frame.width - 1); x <= end; ++x) HalveAlpha(frame, x, y);
}

// Halves the alpha of y in [top, bottom] on column x, within the clip.
void DimColumn(const RasterFrame& frame, int x, int top, int bottom) {
  if (x <= 0 || x >= frame.width) return;
  for (int y = std::max(top, 1), end = std::min(bottom, frame.height - 1); y <= end; ++y) HalveAlpha(frame, x, y);
}

template <size_t N>
void DrawPlacedGlyphs(const RasterFrame& frame, const PlacedGlyph (&glyphs)[N], int x, int y) {
  for (const PlacedGlyph& placed : glyphs) DrawGlyph(frame, placed.glyph, x + placed.offset, y);
}

} // namespace

Glyph DigitGlyph(int rangeNumber) {
  switch (rangeNumber) {
    case 1: return Glyph::kOne;
    case 2: return Glyph::kTwo;
    default: return Glyph::kThree;
  }
}

void PlotMark(const RasterFrame& frame, int x, int y) {
  if (!InsideClip(frame, x, y)) return;
  uint8_t* pixel = PixelAt(frame, x, y);
  if (pixel == nullptr) return;
  pixel[kAlpha] = 255;
  pixel[kGreen] = 255;
}

void DimCell(const RasterFrame& frame, int top, int bottom, int left, int right) {
  for (int y = std::max(top, 1), end = std::min(bottom, frame.height - 1); y <= end; ++y) DimRow(frame, y, left, right);
}

void DimOutline(const RasterFrame& frame, int top, int bottom, int left, int right) {
  if (left <= right) {
    DimRow(frame, top, left, right);
    DimRow(frame, bottom, left, right);
  }
  if (top <= bottom) {
    DimColumn(frame, left, top, bottom);
    DimColumn(frame, right, top, bottom);
  }
}

void DrawGlyph(const RasterFrame& frame, Glyph glyph, int x, int y) {
  const GlyphShape& shape = kGlyphs[static_cast<int>(glyph)];
  DimCell(frame, y - 1, y + shape.cellBottom, x - 1, x + shape.cellRight);
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; shape.rows[row][column] != '\0'; ++column) {
      if (shape.rows[row][column] == '#') PlotMark(frame, x + column, y + row);
    }
  }
}

void DrawCaption(const RasterFrame& frame, Caption caption, int x, int y) {
  if (caption == Caption::kSpectrum)
    DrawPlacedGlyphs(frame, kSpectrumCaption, x, y);
  else
    DrawPlacedGlyphs(frame, kOutputsCaption, x, y);
}

void DrawRangeBox(const RasterFrame& frame, int top, int bottom, int left, int right) {
  // The loops run over the clipped span only; PlotMark clips the rest.
  for (int x = std::max(left, 1), end = std::min(right, frame.width - 1); x <= end; ++x) {
    PlotMark(frame, x, top);
    PlotMark(frame, x, bottom);
  }
  for (int y = std::max(top, 1), end = std::min(bottom, frame.height - 1); y <= end; ++y) {
    PlotMark(frame, left, y);
    PlotMark(frame, right, y);
  }
  DimOutline(frame, top - 1, bottom + 1, left - 1, right + 1);
  DimOutline(frame, top + 1, bottom - 1, left + 1, right - 1);
}

} // namespace wavecrest
