#pragma once

// What the reading (Png.cpp), the writing of still pictures (PngWriter.cpp) and the animated PNG
// writer (ApngWriter.cpp) share: libpng's error and warning handlers, its write structures, the
// header of a layout and the layout of a picture. For those three files alone.

#include "image/codecs/Png.h"

#include <cstdint>
#include <png.h>
#include <vector>

class CDib;

namespace png_parts {

inline void silentWarning(png_structp, png_const_charp) { }

// Back to the setjmp of the call that met the error; nothing with a destructor lies between.
[[noreturn]] inline void longJumpOnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void appendToVector(png_structp png, png_bytep data, png_size_t count);
void flushNothing(png_structp);

struct WriteStructs
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    WriteStructs()
    {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &longJumpOnError, &silentWarning);
        if (png)
            info = png_create_info_struct(png);
    }
    ~WriteStructs() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// IHDR, pHYs, PLTE and tRNS for a layout; png_write_info is left to the caller.
void setHeader(png_structp png, png_infop info, const PngImage& image, int dpi);

// The layout of a still picture for a requested depth: 4 or 8 a palette with a
// transparent slot, 24 RGB with a colour key, anything else RGBA.
bool layoutFor(const CDib& dib, int bitDepth, PngImage& image, std::vector<uint8_t>& indices);

} // namespace png_parts
