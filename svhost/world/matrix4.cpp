#include "matrix4.h"

#include <cmath>

namespace svhost {

namespace {

constexpr double kPi = 3.14159265358979323846;

// cos and sin of an angle in degrees, exact at the quarter turns.
void CosSin(double degrees, double* c, double* s) {
  const double quarter = degrees / 90.0;
  if (quarter == std::floor(quarter)) {
    static const double cs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    const long q = ((long(std::fmod(quarter, 4.0)) % 4) + 4) % 4;
    *c = cs[q][0];
    *s = cs[q][1];
    return;
  }
  const double r = degrees * kPi / 180.0;
  *c = std::cos(r);
  *s = std::sin(r);
}

} // namespace

Matrix4 Identity4() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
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
  return {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1};
}

Matrix4 RotateY(double degrees) {
  double c, s;
  CosSin(degrees, &c, &s);
  return {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1};
}

Matrix4 RotateZ(double degrees) {
  double c, s;
  CosSin(degrees, &c, &s);
  return {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Vector3 Apply(const Matrix4& m, const Vector3& p) {
  Vector3 out{};
  for (int r = 0; r < 3; ++r) out[r] = m[r * 4] * p[0] + m[r * 4 + 1] * p[1] + m[r * 4 + 2] * p[2] + m[r * 4 + 3];
  return out;
}

} // namespace svhost
