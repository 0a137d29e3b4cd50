/*
 * Builds and combines 4 x 4 affine matrices stored as flat row-major arrays. The constructors for
 * identity, translation, scale and the three axis rotations each return a fresh matrix. Multiply
 * composes two of them, and in Multiply(a, b) the matrix b acts on a point first. Apply maps a
 * point as the column [x, y, z, 1], and Invert undoes an affine matrix. Every rotation goes
 * through CosSin, so whole quarter turns give exact 0 and ±1 entries instead of near-zero rounding
 * residue.
 */
#include "matrix4.h"

#include <cmath>

namespace svhost {

namespace {

constexpr double kPi = 3.14159265358979323846;

// cos and sin of an angle in degrees, exact at the quarter turns.
void CosSin(double degrees, double* c, double* s) {
  // Only whole numbers of quarter turns use the table. For example, −90 degrees gives quarter −1
  // and fmod −1, then (−1 % 4 + 4) % 4 = 3, so c = 0 and s = −1.
  const double quarter = degrees / 90.0;
  if (quarter == std::floor(quarter)) {
    static const double cs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    // fmod runs first so large angles fit in a long before the cast. The double modulo then folds
    // negative quarters into 0..3.
    const long q = ((long(std::fmod(quarter, 4.0)) % 4) + 4) % 4;
    *c = cs[q][0];
    *s = cs[q][1];
    return;
  }
  // Any other angle is converted to radians and computed directly.
  const double r = degrees * kPi / 180.0;
  *c = std::cos(r);
  *s = std::sin(r);
}

} // namespace

Matrix4 Identity4() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
  // The product is built in a fresh m, so a and b may be the same matrix.
  Matrix4 m{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += a[r * 4 + k] * b[k * 4 + c];
      m[r * 4 + c] = sum;
    }
  return m;
}

Matrix4 Translate(double x, double y, double z) { return {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1}; }

Matrix4 ScaleBy(double x, double y, double z) { return {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1}; }

Matrix4 RotateX(double degrees) {
  double c, s;
  CosSin(degrees, &c, &s);
  // For column vectors this gives y' = c·y − s·z and z' = s·y + c·z, so +90 degrees sends the y
  // axis onto z.
  return {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1};
}

Matrix4 RotateY(double degrees) {
  double c, s;
  CosSin(degrees, &c, &s);
  // At +90 degrees, the point (0, 0, 1) goes to (1, 0, 0), so z turns toward x.
  return {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1};
}

Matrix4 RotateZ(double degrees) {
  double c, s;
  CosSin(degrees, &c, &s);
  return {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Vector3 Apply(const Matrix4& m, const Vector3& p) {
  Vector3 out{};
  // Only the top three rows are read, so the last row is taken as 0 0 0 1. The fourth column adds
  // the translation.
  for (int r = 0; r < 3; ++r) out[r] = m[r * 4] * p[0] + m[r * 4 + 1] * p[1] + m[r * 4 + 2] * p[2] + m[r * 4 + 3];
  return out;
}

bool Invert(const Matrix4& m, Matrix4* out) {
  // The 3 x 3 part by its adjugate, then the translation moved back through it.
  const double a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
  // This is the determinant of the 3 x 3 part, expanded along its first row. A zero, NaN or
  // infinite value returns false and leaves *out untouched.
  const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  if (det == 0.0 || !std::isfinite(det)) return false;
  // The transposed cofactors divided by the determinant give the inverse of the 3 x 3 part,
  // row-major.
  const double r[9] = {(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det,
                       (f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det,
                       (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det};
  const double tx = m[3], ty = m[7], tz = m[11];
  Matrix4 inv{};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) inv[size_t(row * 4 + col)] = r[row * 3 + col];
    // The inverse's translation is −R⁻¹·t. For example, Translate(3, 0, 0) has r equal to identity
    // and tx = 3, so this entry becomes −3.
    inv[size_t(row * 4 + 3)] = -(r[row * 3] * tx + r[row * 3 + 1] * ty + r[row * 3 + 2] * tz);
  }
  // inv starts zeroed, so setting this entry completes the last row as 0 0 0 1.
  inv[15] = 1;
  *out = inv;
  return true;
}

} // namespace svhost
