#pragma once

// A packed device-independent bitmap, as clipboards carry pictures: an
// information header of any known size (40, 52, 56, 108 or 124 bytes; the
// first field says which), bit-field masks, a colour table and the pixel
// rows, one after the other. A BMP file is the same behind a 14-byte file
// header. Such bytes come from other programs, so every size and offset in
// them is checked against the data before anything is read or allocated.

#include "image/codecs/PictureIo.h"
#include "platform/IoResult.h"

#include <cstdint>
#include <vector>

struct PackedDibOptions
{
    // Where the rows start, counted from the header; 0: right after the table.
    uint64_t pixelOffset = 0;
    // A 32-bit picture whose every alpha byte is 0 is taken as opaque (files
    // from writers that leave the fourth byte unused).
    bool opaqueWithoutAlpha = false;
};

// The bit count (1, 4, 8, 16, 24 or 32), or 0 with the reason in result.
int DecodePackedDib(ByteSpan data, PictureSink& sink, IoResult* result, const PackedDibOptions& options = {});

// A BMP file of any layout a packed bitmap may have (top-down rows, bit-field
// masks, version 4 and 5 headers); 0 with the reason otherwise.
int DecodeBmpFileAnyLayout(ByteSpan data, PictureSink& sink, IoResult* result);

// 32-bit rows bottom-up behind a 40-byte header, the pixels as they are
// (straight alpha), four spare bytes at the end.
std::vector<uint8_t> EncodePackedDib32(const PictureView& view);
