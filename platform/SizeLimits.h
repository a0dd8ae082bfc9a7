#pragma once

// Every size limit a reader or an image applies, in one place, each with the
// reason for its value. A limit is checked before anything of that size is
// allocated, so a file that lies about its size costs nothing.

#include "platform/IoResult.h"

#include <cstdint>
#include <string>

// Largest image an image object holds. Far above any picture the program
// reads or makes (icons are at most 256 pixels, imports are scaled down), and
// small enough that a row of 32-bit pixels and every byte count of a whole
// image (4 x 2^28 = 1 GiB) fit comfortably in 32 and 64-bit arithmetic.
constexpr int kMaxDibSide = 16384;
constexpr int64_t kMaxDibPixels = int64_t(1) << 28;

// Largest picture a picture file reader decodes at all (one above kMaxWholePicturePixels only
// to keep it smaller): whatever it decodes goes into an image, so the image's limits are the
// picture's.
constexpr int64_t kMaxPictureSide = kMaxDibSide;
constexpr int64_t kMaxPicturePixels = kMaxDibPixels;

// Largest picture taken at its own size, from a file, a paste or a scanned folder alike: where
// Pillow starts to treat a picture as a possible decompression bomb, far above a photo of a phone
// (12 megapixels) or a page scanned at 600 dpi (A4: 4960 x 7016). A larger one is read smaller,
// by a whole factor in each direction, where its reader hands rows over one at a time, and is
// refused otherwise; a reader whose library holds the picture whole whatever is kept of it (a
// JPEG of several scans, a lossless WebP) refuses it before the library allocates anything of
// its size.
constexpr int64_t kMaxWholePicturePixels = 89478485;

// Largest picture file read into memory: no picture we decode needs more than
// its uncompressed pixels plus room for metadata (profiles, text, thumbnails).
constexpr uint64_t kMaxPictureFileBytes = uint64_t(kMaxPicturePixels) * 4 + (uint64_t(64) << 20);

// Images of icon, cursor and animated-cursor files the document takes: it edits
// images of at most 32 x 32 pixels; larger entries are kept raw, not decoded.
constexpr int kMaxReadIconSide = 32;

// Largest icon image block decoded at all (the icon search and previews decode
// blocks the document does not take): the format's directory tops out at 256
// pixels, and PNG blocks of a few larger sizes exist in the wild.
constexpr int kMaxDecodedIconSide = 1024;

// What reading an icon or cursor stream, or an animated cursor, may hold beside its file: the
// entries it keeps as they came and the images it decodes. An honest file names each block
// from one entry and each frame of an animation once for every step; a crafted one names one
// large block from thousands of entries, or one large frame from thousands of steps, so that
// a small file would claim gigabytes. The floor lets a small file with its 256 decoded
// animation steps and a few shared blocks through.
constexpr uint64_t kHeldBytesPerFileByte = 16;
constexpr uint64_t kHeldBytesFloor = uint64_t(8) << 20;

constexpr uint64_t HeldBytesAllowed(uint64_t fileBytes)
{
    return kHeldBytesFloor + kHeldBytesPerFileByte * fileBytes;
}

// A refusal by a limit says which one: what the file asked for, against the limit as it stands
// for this file and the rule that sets it.
inline IoResult LimitRefusal(
    const std::string& what, uint64_t amount, uint64_t limit, const std::string& rule)
{
    return IoResult::Fail(IoFailure::TooLarge,
        what + " (" + std::to_string(amount) + " bytes) would pass the limit of " + std::to_string(limit)
            + " bytes (" + rule + ")");
}

inline IoResult HeldBytesRefusal(const std::string& what, uint64_t held, uint64_t fileBytes)
{
    return LimitRefusal(what, held, HeldBytesAllowed(fileBytes),
        "8 MB plus 16 bytes for each of the file's " + std::to_string(fileBytes) + " bytes");
}
