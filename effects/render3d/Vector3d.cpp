/*
 * Vector length, unit vectors with a fixed fallback, and face normals as the unit cross product of
 * two triangle edges.
 */
#include "effects/render3d/Vector3d.h"

namespace render3d {

double VectorLength(const Vector3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

Vector3 Normalize(const Vector3& v)
{
    const double length = VectorLength(v);
    // An infinite length would turn every component into 0 or NaN.
    if (!(length > 0.0) || std::isinf(length))
        return { 0.0, 0.0, 1.0 };
    return { v.x / length, v.y / length, v.z / length };
}

Vector3 FaceNormal(const Vector3& a, const Vector3& b, const Vector3& c)
{
    const Vector3 u = SubtractVectors(b, a);
    const Vector3 w = SubtractVectors(c, a);
    return Normalize({ u.z * w.y - u.y * w.z, u.x * w.z - u.z * w.x, u.y * w.x - u.x * w.y });
}

} // namespace render3d
