#pragma once

// BMP reading and writing over byte spans: uncompressed 1, 4, 8, 24 and 32-bit
// files, bottom-up rows.

#include "image/codecs/PictureIo.h"

#include <cstdint>
#include <span>
#include <vector>

// The file's bit count (1, 4, 8, 24 or 32), or 0 when the data are not a readable BMP.
int DecodeBmp(std::span<const uint8_t> data, PictureSink& sink);

// Reasons a 32-bit BMP held in memory is refused, as the memory reader reports them.
enum BmpMemoryError : int {
    kBmpNotBmp = -1, // no "BM"
    kBmpCompressed = -2,
    kBmpNot32Bits = -3,
    kBmpNoImage = -5, // the picture could not be made
};
// 32 for a readable 32-bit BMP; 0 or one of BmpMemoryError otherwise.
int DecodeBmp32(std::span<const uint8_t> data, PictureSink& sink);

// Whole files appended to out; each returns the file size, 0 for an empty picture.
// Indexed: 4 or 8 bits, one index per pixel (rows top-down), palette of colour
// words (entries past its end are written as 0).
size_t EncodeBmpIndexed(const uint8_t* indices, int width, int height, const std::vector<uint32_t>& palette,
    int bits, std::vector<uint8_t>& out);
size_t EncodeBmp24(const PictureView& view, std::vector<uint8_t>& out);
size_t EncodeBmp32(const PictureView& view, std::vector<uint8_t>& out);

constexpr size_t kBmpFileHeaderSize = 14;
constexpr size_t kBmpInfoHeaderSize = 40;
