#pragma once

// BMP reading and writing over byte spans: uncompressed 1, 4, 8, 24 and 32-bit
// files, bottom-up rows.

#include "image/codecs/PictureIo.h"
#include "platform/IoResult.h"

#include <cstdint>
#include <span>
#include <vector>

// The file's bit count (1, 4, 8, 24 or 32), or 0 with the reason in result
// when the data are not a readable BMP.
int DecodeBmp(ByteSpan data, PictureSink& sink, IoResult* result = nullptr);

// 32 for a readable 32-bit BMP; 0 with the reason otherwise.
int DecodeBmp32(ByteSpan data, PictureSink& sink, IoResult* result = nullptr);

// What CDib::LoadBmpFromMemory returns when it refuses a file (beside 0 for
// data too short or damaged): callers of that member tell the cases apart.
enum BmpMemoryError : int {
    kBmpNotBmp = -1, // no "BM"
    kBmpCompressed = -2,
    kBmpNot32Bits = -3,
    kBmpNoImage = -5, // the picture could not be made
};

// Whole files appended to out; each returns the file size, 0 for an empty picture.
// Indexed: 4 or 8 bits, one index per pixel (rows top-down), palette of colour
// words (entries past its end are written as 0).
size_t EncodeBmpIndexed(const uint8_t* indices, int width, int height, const std::vector<uint32_t>& palette,
    int bits, std::vector<uint8_t>& out);
size_t EncodeBmp24(const PictureView& view, std::vector<uint8_t>& out);
size_t EncodeBmp32(const PictureView& view, std::vector<uint8_t>& out);

constexpr size_t kBmpFileHeaderSize = 14;
constexpr uint16_t kBmpSignature = 0x4D42; // "BM" at the start of a BMP file
constexpr size_t kBmpInfoHeaderSize = 40;
