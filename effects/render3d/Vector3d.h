#pragma once

// Vectors and the small number helpers every part of the 3D renderer uses.
// The renderer's inputs are doubles from its owner; every place where one
// becomes an integer goes through TruncSaturate, so that no value, however
// far off the screen or however broken (NaN), turns into undefined behaviour.

#include <cmath>
#include <cstdint>

namespace render3d {

struct Vector3
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

double VectorLength(const Vector3& v);

// A vector of length 0 (or one whose length is not a number) has no
// direction; it becomes (0, 0, 1), the normal of a face turned to the viewer.
Vector3 Normalize(const Vector3& v);

// Normal of the face A, B, C: (C - A) x (B - A), made unit length.
Vector3 FaceNormal(const Vector3& a, const Vector3& b, const Vector3& c);

inline Vector3 SubtractVectors(const Vector3& a, const Vector3& b)
{
    return { a.x - b.x, a.y - b.y, a.z - b.z };
}

// lo when v < lo, otherwise the smaller of v and count - 1.
template <typename T> constexpr T ClampIndex(T v, T lo, T count)
{
    if (v < lo)
        return lo;
    return v < count - 1 ? v : count - 1;
}

constexpr bool InRange(int v, int lo, int end)
{
    return lo <= v && v < end;
}

constexpr double ClampCoord(double v, double lo, double count)
{
    if (v < lo)
        return lo;
    return v < count - 1 ? v : count - 1;
}

constexpr bool InRangeDouble(double v, double lo, double end)
{
    return lo <= v && v < end;
}

// trunc(v) toward zero, limited to -limit..limit; NaN gives 0.
inline int64_t TruncSaturate(double v, int64_t limit)
{
    if (!(v == v))
        return 0;
    const double l = double(limit);
    if (v >= l)
        return limit;
    if (v <= -l)
        return -limit;
    return int64_t(v);
}

} // namespace render3d
