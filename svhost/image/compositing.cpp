/*
 * Composites one world onto another for the transfer and transform callbacks, reading and writing
 * pixels as Rgba doubles through WorldView. TransferArea walks source pixels offset to (x, y),
 * while TransformArea walks destination pixels and maps each centre back into the source through a
 * matrix that InvertMatrix can produce. Both send every pixel through CompositePixel, which
 * applies opacity, then the transfer mode, then rgbOnly, in that order. InField filters rows for
 * field rendering, and plain 8-bit copies skip the per-pixel path with one memcpy per row.
 */
#include "compositing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pf_suites.h"

namespace svhost {

namespace {

Rgba Scaled(const Rgba& p, double f) { return Rgba{p.alpha * f, p.red * f, p.green * f, p.blue * f}; }

Rgba Sum(const Rgba& a, const Rgba& b) {
  return Rgba{a.alpha + b.alpha, a.red + b.red, a.green + b.green, a.blue + b.blue};
}

// Premultiplied pixels scale as a whole; straight ones only in alpha.
Rgba WithOpacity(const Rgba& p, double opacity, bool straight) {
  // Premultiplied colour already carries alpha, so scaling all four channels keeps the
  // colour-to-alpha ratio; straight colour must stay as it is.
  if (!straight) return Scaled(p, opacity);
  Rgba q = p;
  q.alpha *= opacity;
  return q;
}

Rgba Over(const Rgba& s, const Rgba& d, bool straight) {
  // Premultiplied over is s + d * (1 - s.alpha), applied to every channel alike.
  if (!straight) return Sum(s, Scaled(d, 1.0 - s.alpha));
  // Straight colours are weighted by how much each layer contributes, then divided back by the
  // total alpha. Example: s alpha 0.5 red 1, d alpha 1 red 0 gives below 0.5, alpha 1, red 0.5.
  const double below = d.alpha * (1.0 - s.alpha);
  const double alpha = s.alpha + below;
  // A fully transparent result gives a clear pixel instead of dividing by zero.
  if (alpha <= 0.0) return Rgba{};
  return Rgba{alpha, (s.red * s.alpha + d.red * below) / alpha, (s.green * s.alpha + d.green * below) / alpha,
              (s.blue * s.alpha + d.blue * below) / alpha};
}

// The destination rectangle, clipped to the destination image.
PF_Rect ClippedArea(const PF_Rect* area, const PF_EffectWorld& w) {
  if (!area) return PF_Rect{0, 0, w.width, w.height};
  // Only clamps, so a rectangle wholly outside ends with left >= right or top >= bottom, and the
  // loops over it do nothing.
  return PF_Rect{std::max(area->left, 0), std::max(area->top, 0), std::min(area->right, w.width),
                 std::min(area->bottom, w.height)};
}

// Outside the source the sample is clear, so bilinear edges fade toward transparent.
Rgba SampleOrClear(const WorldView& w, A_long x, A_long y) { return w.Contains(x, y) ? w.Read(x, y) : Rgba{}; }

// (u, v) in source pixels, pixel centres at half steps.
Rgba Nearest(const WorldView& w, double u, double v) {
  // Pixel centres sit at half steps, so any u in [2, 3) reads column 2.
  return SampleOrClear(w, A_long(std::floor(u)), A_long(std::floor(v)));
}

Rgba Bilinear(const WorldView& w, double u, double v) {
  // Shifting by half a pixel puts the centres on whole numbers. Example: u = 2.5 gives x = 2, fx =
  // 0, column 2 only; u = 3.0 gives x0 = 2, fx = 0.5, columns 2 and 3 mixed equally.
  const double x = u - 0.5, y = v - 0.5;
  const double fx0 = std::floor(x), fy0 = std::floor(y);
  const double fx = x - fx0, fy = y - fy0;
  const A_long x0 = A_long(fx0), y0 = A_long(fy0);
  const Rgba top = Sum(Scaled(SampleOrClear(w, x0, y0), 1.0 - fx), Scaled(SampleOrClear(w, x0 + 1, y0), fx));
  const Rgba bottom = Sum(Scaled(SampleOrClear(w, x0, y0 + 1), 1.0 - fx), Scaled(SampleOrClear(w, x0 + 1, y0 + 1), fx));
  return Sum(Scaled(top, 1.0 - fy), Scaled(bottom, fy));
}

// A source point that lies far outside any image (or is not a number).
bool Unreachable(double u, double v) {
  constexpr double kFar = 1e9;
  // The negated comparison is true for NaN and infinities as well as huge values, which keeps the
  // floor casts to A_long in range.
  return !(std::fabs(u) < kFar) || !(std::fabs(v) < kFar);
}

} // namespace

bool IsImplementedTransfer(PF_TransferMode xfer) { return xfer == PF_Xfer_COPY || xfer == PF_Xfer_IN_FRONT; }

double OpacityOf(const PF_CompositeMode& mode, A_long format) {
  // Example: opacitySu 16384 gives 0.5, and values above 32768 are capped at 1. For 8-bit, an
  // opacity of 128 gives about 0.502.
  if (format == PF_PixelFormat_ARGB64) return std::min(mode.opacitySu / 32768.0, 1.0);
  return mode.opacity / 255.0;
}

Rgba CompositePixel(const Rgba& source, const Rgba& destination, const Composite& how) {
  const Rgba s = WithOpacity(source, how.opacity, how.straight);
  // Any xfer other than PF_Xfer_IN_FRONT takes the copy path here: the scaled source replaces the
  // destination.
  Rgba out = how.xfer == PF_Xfer_IN_FRONT ? Over(s, destination, how.straight) : s;
  // This is applied after blending, so the destination alpha survives even under IN_FRONT.
  if (how.rgbOnly) out.alpha = destination.alpha;
  return out;
}

bool InField(A_long y, PF_Field field) {
  // PF_Field_FRAME, and any other field value, writes every row.
  if (field == PF_Field_UPPER) return y % 2 == 0;
  if (field == PF_Field_LOWER) return y % 2 == 1;
  return true;
}

namespace {

// A plain copy between two distinct 8-bit worlds of one pixel format
// changes no byte on the way (reading and quantising back is exact at full
// opacity), so each row is copied whole: the common case of an effect
// copying its input. (Deep formats keep the per-pixel path, which also
// clamps values outside their range.)
bool CopiesBytes(const WorldView& source, const WorldView& destination, const Composite& how) {
  // Opacity must be exactly 1.0 so that no rounding is needed. The data pointers must differ
  // because a memcpy within one world could overlap.
  return how.xfer == PF_Xfer_COPY && how.opacity == 1.0 && !how.rgbOnly && source.format == destination.format &&
         BytesPerPixel(source.format) == 4 && source.world->data != destination.world->data;
}

} // namespace

void TransferArea(const WorldView& source, const PF_Rect* area, const WorldView& destination, A_long x, A_long y,
                  const Composite& how) {
  const PF_Rect from = ClippedArea(area, *source.world);
  // The offsets come from the unclipped area, so the source pixel at area->left always lands at x,
  // even when clipping drops some of the area's columns.
  const A_long left = area ? area->left : 0, top = area ? area->top : 0;
  const bool copy_rows = CopiesBytes(source, destination, how);
  // The source columns that land inside the destination.
  const A_long first = std::max(from.left, left - x), end = std::min(from.right, destination.world->width + left - x);
  for (A_long sy = from.top; sy < from.bottom; ++sy) {
    const A_long dy = y + (sy - top);
    // dy < 0 is tested first, so InField never sees a negative row.
    if (dy < 0 || dy >= destination.world->height || !InField(dy, how.field)) continue;
    if (copy_rows) {
      // first >= end when no column of this row lands inside the destination.
      if (first < end)
        std::memcpy(destination.At(x + (first - left), dy), source.At(first, sy),
                    size_t(end - first) * size_t(BytesPerPixel(source.format)));
      continue;
    }
    for (A_long sx = from.left; sx < from.right; ++sx) {
      const A_long dx = x + (sx - left);
      // The per-pixel path walks the whole clipped source row, so each column is checked here
      // rather than bounded by first and end.
      if (!destination.Contains(dx, dy)) continue;
      destination.Write(dx, dy, CompositePixel(source.Read(sx, sy), destination.Read(dx, dy), how));
    }
  }
}

void TransformArea(const WorldView& source, const PF_FloatMatrix& toSource, bool highQuality, const PF_Rect* area,
                   const WorldView& destination, const Composite& how) {
  const auto& m = toSource.mat;
  const PF_Rect to = ClippedArea(area, *destination.world);
  for (A_long y = to.top; y < to.bottom; ++y) {
    if (!InField(y, how.field)) continue;
    for (A_long x = to.left; x < to.right; ++x) {
      // The sample is taken at the destination pixel's centre.
      const double px = x + 0.5, py = y + 0.5;
      // A w of 0 makes u and v infinite or NaN; Unreachable catches that, so the sample stays
      // transparent.
      const double w = px * m[0][2] + py * m[1][2] + m[2][2];
      const double u = (px * m[0][0] + py * m[1][0] + m[2][0]) / w;
      const double v = (px * m[0][1] + py * m[1][1] + m[2][1]) / w;
      Rgba sample;
      if (!Unreachable(u, v)) sample = highQuality ? Bilinear(source, u, v) : Nearest(source, u, v);
      // Compositing happens even with a clear sample: COPY then clears the pixel, and IN_FRONT
      // leaves the destination as it was.
      destination.Write(x, y, CompositePixel(sample, destination.Read(x, y), how));
    }
  }
}

bool InvertMatrix(const PF_FloatMatrix& m, PF_FloatMatrix* inverse) {
  const auto& a = m.mat;
  // These are the cofactors of the first row; the determinant is their expansion along that row.
  const double c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  const double c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
  const double c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  const double det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
  // A singular or non-finite matrix returns false and leaves *inverse untouched.
  if (det == 0.0 || !std::isfinite(det)) return false;
  auto& r = inverse->mat;
  // The inverse is the transposed cofactor matrix over det, so the first-row cofactors c00, c01,
  // c02 fill the inverse's first column.
  r[0][0] = c00 / det;
  r[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
  r[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
  r[1][0] = c01 / det;
  r[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
  r[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
  r[2][0] = c02 / det;
  r[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
  r[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
  return true;
}

} // namespace svhost
