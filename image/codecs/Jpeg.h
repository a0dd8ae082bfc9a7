#pragma once

// JPEG reading and writing over byte spans (libjpeg, version 6b interface).
// libjpeg's long jumps never leave Jpeg.cpp.

#include "image/codecs/PictureIo.h"
#include "platform/IoResult.h"
#include "platform/WinTypes.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

// 24, or 0 (with the reason in result) when the data are not a readable JPEG
// (a cut-off file included). Grey
// and colour files come out as they are; CMYK and YCCK files are converted through
// their embedded profile when it describes CMYK, else by the inverted-CMYK formula.
// Other files are colour-managed only while a default source profile is set.
int DecodeJpeg(std::span<const uint8_t> data, PictureSink& sink, IoResult* result = nullptr);

// Appends a JPEG of the picture: colour (RGB) or grey, at quality 0..100; dpi 0
// writes no density. Pixels outside clip are written black.
bool EncodeJpeg(
    const PictureView& view, const RECT* clip, bool colour, int quality, int dpi, std::vector<uint8_t>& out);

// The picture's size from the JPEG header, without decoding the picture; false
// (with the reason in result) when the file cannot be read or is no JPEG.
bool ReadJpegSize(const std::string& path, int* width, int* height, IoResult* result = nullptr);
bool ReadJpegSize(std::span<const uint8_t> data, int* width, int* height, IoResult* result = nullptr);

// Turns every pixel of a top-down buffer of red, green, blue bytes into its grey,
// the same grey a JPEG is written with; false for a null buffer or a negative size.
bool RgbToGray(uint8_t* rgb, int width, int height);

// An ICC profile cut into APP2 markers, joined in sequence order; nothing when a
// piece is missing or repeated or the counts disagree. Each payload is a marker's
// data (starting with "ICC_PROFILE\0").
std::optional<std::vector<uint8_t>> JoinIccPieces(const std::vector<std::span<const uint8_t>>& payloads);
