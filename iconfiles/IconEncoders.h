#pragma once

// One encoder per colour depth: each turns a 32-bit image into the block an
// icon or cursor file holds for it (bitmap header, colour table, bottom-up
// colour bits, transparency mask), or a PNG stream for 256 x 256 images, and
// appends it to `out`. Each returns the block's length, 0 on failure (then
// `out` is left as it was).

#include "platform/ByteOrder.h"

class CDib;

// The main window's settings that steer every encoder below 32 bits.
struct SIconEncodeOptions
{
    int alphaLevel = 85; // below it a pixel's alpha counts as transparent
    uint32_t matteColor = 0xFFFFFFFF; // opaque colour word under half-transparent pixels
};

// The side at which 8-, 24- and 32-bit images are stored as PNG.
constexpr int kPngIconSide = 256;

int WriteIconImage1Bit(std::vector<uint8_t>& out, const CDib& image, const SIconEncodeOptions& options);
int WriteIconImage4Bit(std::vector<uint8_t>& out, const CDib& image, const SIconEncodeOptions& options);
int WriteIconImage8Bit(std::vector<uint8_t>& out, const CDib& image, const SIconEncodeOptions& options);
int WriteIconImage24Bit(std::vector<uint8_t>& out, const CDib& image, const SIconEncodeOptions& options);
// sizeLimit > 0 shortens the mask (or drops it) so that the block is no longer
// than the limit; the colour bits always stay whole.
int WriteIconImage32Bit(std::vector<uint8_t>& out, const CDib& image, uint32_t sizeLimit = 0);
// bitCount 8, 24 or 32.
int WritePngIconImage(
    std::vector<uint8_t>& out, const CDib& image, int bitCount, const SIconEncodeOptions& options);

// The block of `image` at `depth` as the icon writer chooses it: PNG for 8, 24
// and 32 bits at exactly 256 x 256, a DIB block otherwise; a depth other than
// 1, 4, 8 and 32 is written as 24 bits.
int WriteIconImage(
    std::vector<uint8_t>& out, const CDib& image, uint32_t depth, const SIconEncodeOptions& options);

// The depth WriteIconImage really writes for a requested depth.
uint32_t WrittenIconDepth(uint32_t depth);

// Length of a DIB block of that size and depth (the writer's size table).
uint64_t IconDibBlockSize(int width, int height, int depth);
