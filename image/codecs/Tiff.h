#pragma once

// TIFF reading over byte spans (libtiff's RGBA interface; 8-bit CMYK samples are
// read raw and colour-managed when a profile describes them).

#include "image/codecs/PictureIo.h"
#include "platform/IoResult.h"

#include <span>
#include <string>

// The first image's bits per pixel (samples per pixel times bits per sample, a sample of more
// than 8 bits counted as 8) when it was read, 0 (with the reason in result) otherwise.
int DecodeTiff(std::span<const uint8_t> data, PictureSink& sink, IoResult* result = nullptr);

// The same from the file at path, of which only the parts the first page needs are read (a scan
// of many pages costs its first page, not the file).
int DecodeTiffFile(const std::string& path, PictureSink& sink, IoResult* result = nullptr);
