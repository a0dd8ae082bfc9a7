#pragma once

// 4 x 4 matrices, row by row, acting on column vectors: M maps (x, y, z) to
// M x (x, y, z, 1), so the fourth column is the translation. Every product the
// renderer forms keeps (0, 0, 0, 1) as its fourth row.

#include "effects/render3d/Vector3d.h"

namespace render3d {

struct Matrix4
{
    double m[4][4] = { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } };
};

Matrix4 MultiplyMatrices(const Matrix4& a, const Matrix4& b);

// The fourth row of m is not read.
Vector3 TransformPoint(const Matrix4& m, const Vector3& p);

// A direction (a normal, a light's direction) turns with the matrix but does
// not move with its translation.
Vector3 TransformDirection(const Matrix4& m, const Vector3& d);

Matrix4 TranslationMatrix(double tx, double ty, double tz);
Matrix4 ScaleMatrix(double sx, double sy, double sz);

} // namespace render3d
