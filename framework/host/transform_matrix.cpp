/*
 * Builds 3x3 transform matrices for points written as row vectors, and composes them so that a
 * product applies its left factor first.
 */
#include "transform_matrix.h"

PF_FloatMatrix IdentityMatrix() { return PF_FloatMatrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

PF_FloatMatrix MultiplyMatrices(const PF_FloatMatrix& a, const PF_FloatMatrix& b) {
  PF_FloatMatrix m{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      // Example: (1,0) → (0,1).
      m.mat[r][c] = a.mat[r][0] * b.mat[0][c] + a.mat[r][1] * b.mat[1][c] + a.mat[r][2] * b.mat[2][c];
    }
  }
  return m;
}

PF_FloatMatrix ScaleMatrix(double sx, double sy) { return PF_FloatMatrix{{{sx, 0, 0}, {0, sy, 0}, {0, 0, 1}}}; }

// The third row carries the translation because [x y 1] multiplies from the left.
PF_FloatMatrix TranslateMatrix(double tx, double ty) { return PF_FloatMatrix{{{1, 0, 0}, {0, 1, 0}, {tx, ty, 1}}}; }

PF_FloatMatrix RotateMatrix(double cosA, double sinA) {
  return PF_FloatMatrix{{{cosA, -sinA, 0}, {sinA, cosA, 0}, {0, 0, 1}}};
}

PF_FloatMatrix ScaleRotateTranslateMatrix(int32_t width, int32_t height, double tx, double ty, double sx, double sy,
                                          double cosA, double sinA) {
  // Example: width 100, height 50, sx = sy = 2 gives cx = 100, cy = 50. The original centre
  // (50,25) scales to (100,50), moves to (0,0), stays put under rotation, and ends at (100+tx,
  // 50+ty).
  const double cx = double(width) * sx * 0.5;
  const double cy = double(height) * sy * 0.5;
  PF_FloatMatrix m = ScaleMatrix(sx, sy);
  m = MultiplyMatrices(m, TranslateMatrix(-cx, -cy));
  m = MultiplyMatrices(m, RotateMatrix(cosA, sinA));
  return MultiplyMatrices(m, TranslateMatrix(cx + tx, cy + ty));
}
