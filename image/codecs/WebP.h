#pragma once

// WebP reading and writing over byte spans (libwebp), and the animated-WebP
// stream (libwebpmux) kept in a CDib.

#include "image/codecs/PictureIo.h"
#include "platform/IoResult.h"

#include <span>
#include <vector>

// 32 for a picture with alpha, 24 without, 0 (with the reason in result) when
// the data are not a readable still WebP (animations are not read).
int DecodeWebP(std::span<const uint8_t> data, PictureSink& sink, IoResult* result = nullptr);

// quality 100 is lossless, anything else the lossy quality 0..100.
bool EncodeWebP(const PictureView& view, int quality, std::vector<uint8_t>& out);
