// 4 x 4 matrices acting on column vectors, row-major: element (r, c) is
// m[r * 4 + c]. Screen axes: x right, y down, z into the screen; a positive
// angle about an axis turns the next axis toward the one after it (about Z,
// x toward y: clockwise on screen).
#pragma once

#include <array>

namespace svhost {

using Matrix4 = std::array<double, 16>;
using Vector3 = std::array<double, 3>;

Matrix4 Identity4();
Matrix4 Multiply(const Matrix4& a, const Matrix4& b); // a · b
Matrix4 Translate(double x, double y, double z);
Matrix4 ScaleBy(double x, double y, double z);
Matrix4 RotateX(double degrees);
Matrix4 RotateY(double degrees);
Matrix4 RotateZ(double degrees);
Vector3 Apply(const Matrix4& m, const Vector3& p); // the point m · [p, 1]
// The inverse of an affine matrix (last row 0 0 0 1); false when it has none.
bool Invert(const Matrix4& m, Matrix4* out);

} // namespace svhost
