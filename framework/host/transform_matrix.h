// Matrices for the host's transform_world: row-vector convention
// ([x y 1] x M), translation in the third row.
#pragma once

#include "pf_effect.h"

#include <cstdint>

PF_FloatMatrix IdentityMatrix();
PF_FloatMatrix MultiplyMatrices(const PF_FloatMatrix& a, const PF_FloatMatrix& b); // a then b
PF_FloatMatrix ScaleMatrix(double sx, double sy);
PF_FloatMatrix TranslateMatrix(double tx, double ty);
PF_FloatMatrix RotateMatrix(double cosA, double sinA); // rows (cos, -sin), (sin, cos)

// Scales an image of width x height by (sx, sy), turns it by the angle whose
// cosine and sine are given about the centre of the scaled image, and moves
// it by (tx, ty): Scale, Translate(-c), Rotate, Translate(c + t).
PF_FloatMatrix ScaleRotateTranslateMatrix(int32_t width, int32_t height, double tx, double ty, double sx, double sy,
                                          double cosA, double sinA);
