#pragma once

// A font description shaped like GDI's LOGFONT. Settings keep it as the
// 60-byte record GDI programs write (little-endian fields, then a 32-byte
// zero-terminated face name), so the stored form is read and written here only.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>

struct LOGFONT
{
    // Height follows GDI's sign rule: negative is the em size in pixels,
    // positive the cell height (ascent + descent), 0 the default size.
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 400; // 400 normal, 700 bold
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0; // NONANTIALIASED_QUALITY (3) draws without grey levels
    uint8_t lfPitchAndFamily = 0;
    std::array<char, 32> lfFaceName {};

    std::string FaceName() const { return std::string(lfFaceName.data(), strnlen(lfFaceName.data(), lfFaceName.size())); }
    void SetFaceName(const std::string& name)
    {
        lfFaceName.fill(0);
        std::memcpy(lfFaceName.data(), name.data(), name.size() < 31 ? name.size() : 31);
    }

    static constexpr size_t kStoredSize = 60;
    // Heights and widths beyond this many pixels draw nothing a 32-pixel image can show (text
    // is drawn at most 16 times larger for anti-aliasing); angles are in tenths of a degree.
    static constexpr int32_t kMaxStoredPixels = 4096;
    static constexpr int32_t kMaxStoredAngle = 3600;
    static constexpr int32_t kMaxStoredWeight = 1000;

    std::array<uint8_t, kStoredSize> ToStored() const
    {
        std::array<uint8_t, kStoredSize> out {};
        size_t at = 0;
        auto put32 = [&](int32_t v) {
            for (int i = 0; i < 4; ++i)
                out[at++] = uint8_t(uint32_t(v) >> (8 * i));
        };
        put32(lfHeight);
        put32(lfWidth);
        put32(lfEscapement);
        put32(lfOrientation);
        put32(lfWeight);
        for (uint8_t b : { lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality,
                 lfPitchAndFamily })
            out[at++] = b;
        std::memcpy(out.data() + at, lfFaceName.data(), lfFaceName.size());
        out[kStoredSize - 1] = 0;
        return out;
    }

    // Fails (empty) unless exactly 60 bytes are given whose face name ends inside them: a
    // record of another size, or a name running off its end, is not one this form wrote.
    // Numbers beyond the ranges above read as their nearest end, so that no user of the
    // font meets a height such as INT32_MIN that has no size.
    static std::optional<LOGFONT> FromStored(std::span<const uint8_t> bytes)
    {
        constexpr size_t kFaceOffset = kStoredSize - sizeof(lfFaceName);
        if (bytes.size() != kStoredSize
            || std::find(bytes.begin() + kFaceOffset, bytes.end(), uint8_t(0)) == bytes.end())
            return std::nullopt;
        LOGFONT f;
        size_t at = 0;
        auto get32 = [&]() {
            uint32_t v = 0;
            for (int i = 0; i < 4; ++i)
                v |= uint32_t(bytes[at++]) << (8 * i);
            return int32_t(v);
        };
        f.lfHeight = std::clamp(get32(), -kMaxStoredPixels, kMaxStoredPixels);
        f.lfWidth = std::clamp(get32(), -kMaxStoredPixels, kMaxStoredPixels);
        f.lfEscapement = std::clamp(get32(), -kMaxStoredAngle, kMaxStoredAngle);
        f.lfOrientation = std::clamp(get32(), -kMaxStoredAngle, kMaxStoredAngle);
        f.lfWeight = std::clamp(get32(), 0, kMaxStoredWeight);
        uint8_t* flags[] = { &f.lfItalic, &f.lfUnderline, &f.lfStrikeOut, &f.lfCharSet, &f.lfOutPrecision,
            &f.lfClipPrecision, &f.lfQuality, &f.lfPitchAndFamily };
        for (uint8_t* b : flags)
            *b = bytes[at++];
        std::memcpy(f.lfFaceName.data(), bytes.data() + at, f.lfFaceName.size());
        f.lfFaceName.back() = 0;
        return f;
    }
};

constexpr uint8_t NONANTIALIASED_QUALITY = 3;
constexpr uint8_t ANTIALIASED_QUALITY = 4;
