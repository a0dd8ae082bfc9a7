/*
 * Builds the renderer's affine matrices from the identity that Matrix4 defaults to, multiplies
 * them, and applies them to points and to directions.
 */
#include "effects/render3d/Matrix3d.h"

namespace render3d {

Matrix4 MultiplyMatrices(const Matrix4& a, const Matrix4& b)
{
    Matrix4 r;
    // Only rows 0 to 2 are summed; row 3 of r keeps its default (0, 0, 0, 1), which is the true
    // fourth row of the product when both inputs have it.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

Vector3 TransformPoint(const Matrix4& m, const Vector3& p)
{
    const Vector3 d = TransformDirection(m, p);
    // A point is the turned direction plus the fourth column, so the translation is added once.
    return { d.x + m.m[0][3], d.y + m.m[1][3], d.z + m.m[2][3] };
}

Vector3 TransformDirection(const Matrix4& m, const Vector3& d)
{
    return { m.m[0][0] * d.x + m.m[0][1] * d.y + m.m[0][2] * d.z,
        m.m[1][0] * d.x + m.m[1][1] * d.y + m.m[1][2] * d.z,
        m.m[2][0] * d.x + m.m[2][1] * d.y + m.m[2][2] * d.z };
}

Matrix4 TranslationMatrix(double tx, double ty, double tz)
{
    Matrix4 r;
    r.m[0][3] = tx;
    r.m[1][3] = ty;
    r.m[2][3] = tz;
    return r;
}

Matrix4 ScaleMatrix(double sx, double sy, double sz)
{
    Matrix4 r;
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    r.m[2][2] = sz;
    return r;
}

} // namespace render3d
