#pragma once

// Fields of file formats: little-endian (icons, RIFF, BMP, executables, GIF)
// and big-endian (PNG, JPEG). Reads go through a span and a 64-bit offset so
// that a size or offset taken from a file can be checked against the bytes
// that are really there.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

using ByteSpan = std::span<const uint8_t>;

// True when [offset, offset + length) lies inside a buffer of `total` bytes;
// computed in 64 bits so that values read from a file cannot wrap.
inline bool RangeInside(uint64_t offset, uint64_t length, uint64_t total)
{
    return offset <= total && length <= total - offset;
}

inline uint16_t LoadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t LoadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16
        | static_cast<uint32_t>(p[3]) << 24;
}

inline uint16_t LoadU16Be(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

inline uint32_t LoadU32Be(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16
        | static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

// Bounds-checked reads: false (and the value untouched) when the field does
// not lie wholly inside the span.
inline bool ReadU16At(ByteSpan data, uint64_t offset, uint16_t& value)
{
    if (!RangeInside(offset, 2, data.size()))
        return false;
    value = LoadU16(data.data() + offset);
    return true;
}

inline bool ReadU32At(ByteSpan data, uint64_t offset, uint32_t& value)
{
    if (!RangeInside(offset, 4, data.size()))
        return false;
    value = LoadU32(data.data() + offset);
    return true;
}

inline bool ReadU32BeAt(ByteSpan data, uint64_t offset, uint32_t& value)
{
    if (!RangeInside(offset, 4, data.size()))
        return false;
    value = LoadU32Be(data.data() + offset);
    return true;
}

inline void StoreU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void StoreU32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

inline void StoreU32Be(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

inline void AppendU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void AppendU32(std::vector<uint8_t>& out, uint32_t v)
{
    AppendU16(out, static_cast<uint16_t>(v));
    AppendU16(out, static_cast<uint16_t>(v >> 16));
}

inline void AppendU16Be(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

inline void AppendU32Be(std::vector<uint8_t>& out, uint32_t v)
{
    AppendU16Be(out, static_cast<uint16_t>(v >> 16));
    AppendU16Be(out, static_cast<uint16_t>(v));
}

inline void AppendBytes(std::vector<uint8_t>& out, const void* bytes, size_t length)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    out.insert(out.end(), p, p + length);
}
