/*
 * Tests ScaleRotateTranslateMatrix by applying the matrix it returns to sample points. The
 * arguments as used here are image width and height, x and y offset, x and y scale, and the cosine
 * and sine of the turn. Cosine and sine are exactly 0 or ±1, so every result is exact and
 * EXPECT_EQ on doubles holds.
 */
#include "transform_matrix.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Row-vector form: (x, y, 1) times the matrix, with row 2 adding the translation; the third column
// is not used.
std::pair<double, double> Apply(const PF_FloatMatrix& m, double x, double y) {
  return {x * m.mat[0][0] + y * m.mat[1][0] + m.mat[2][0], x * m.mat[0][1] + y * m.mat[1][1] + m.mat[2][1]};
}

TEST(ScaleRotateTranslateMatrix, PureTranslationMovesByTheOffset) {
  const PF_FloatMatrix m = ScaleRotateTranslateMatrix(100, 50, 10, 5, 1, 1, 1, 0);
  const PF_FloatMatrix expected{{{1, 0, 0}, {0, 1, 0}, {10, 5, 1}}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(m.mat[r][c], expected.mat[r][c]) << r << "," << c;
  }
  // (99, 49) moved by (10, 5) gives (109, 54).
  EXPECT_EQ(Apply(m, 99, 49), std::make_pair(109.0, 54.0));
}

TEST(ScaleRotateTranslateMatrix, TurnsAboutTheCentreOfTheScaledImage) {
  const struct {
    double sx, sy, cosA, sinA, x, y, ex, ey;
  } cases[] = {
      // 10 x 10, a quarter turn (cos 0, sin 1): the centre stays, (10, 5) goes to (5, 0).
      {1, 1, 0, 1, 5, 5, 5, 5},
      {1, 1, 0, 1, 10, 5, 5, 0},
      // Scale 2 about the scaled centre (10, 10): (5, 5) -> (10, 10) unchanged by a half turn.
      {2, 2, -1, 0, 5, 5, 10, 10},
      {2, 2, -1, 0, 0, 0, 20, 20},
  };
  for (const auto& c : cases) {
    // The offset is zero, so only scaling and turning about the centre move the points.
    const PF_FloatMatrix m = ScaleRotateTranslateMatrix(10, 10, 0, 0, c.sx, c.sy, c.cosA, c.sinA);
    EXPECT_EQ(Apply(m, c.x, c.y), std::make_pair(c.ex, c.ey)) << c.x << "," << c.y;
  }
}

} // namespace
