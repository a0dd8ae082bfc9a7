#pragma once

// Writing icon (.ico) and cursor (.cur) files: the directory and one block per
// image, each block made by the encoder of its depth. Every block is encoded
// in memory first; a file is written only when all of them succeeded, through
// a temporary file renamed over the target.

#include "iconfiles/IconEncoders.h"
#include "iconfiles/IconFile.h"

#include <span>
#include <string>

class CDib;

// Appends a whole icon (type 1) or cursor (type 2) stream: the images, each
// encoded at its depth, and the kept entries unchanged, each in its place
// among the images (SIconRawEntry::imagesBefore). In a cursor each
// image's entry takes that image's hotspot, brought onto a pixel of the image,
// and each kept entry its own. Fails, with `out` as it was, when there is
// nothing to write (Unsupported), an image cannot be encoded (Unsupported) or
// the stream would outgrow the format (TooLarge).
IoResult WriteIconStreamData(std::vector<uint8_t>& out, uint16_t type, std::span<const SIconImage> images,
    std::span<const SIconRawEntry> keptEntries, const SIconEncodeOptions& options);
IoResult WriteIconStreamData(
    std::vector<uint8_t>& out, const SIconFileData& data, const SIconEncodeOptions& options);

// WriteIconStreamData into a temporary file renamed over path: the old file
// stays as it was on any failure (CannotWrite when the file system refuses).
IoResult WriteIconFileData(
    const std::string& path, const SIconFileData& data, const SIconEncodeOptions& options);

// The same from the document's parallel arrays: a cursor takes the one
// hotspot in the entry of every image (a negative hotspot is (0, 0)); kept
// entries keep their own.
bool WriteIconStream(std::vector<uint8_t>& out, const CDib* const* images, const uint32_t* bitCounts,
    int count, uint16_t type, int hotspotX, int hotspotY, const SIconEncodeOptions& options,
    std::span<const SIconRawEntry> keptEntries = {}, IoResult* result = nullptr);

bool WriteIconFile(const std::string& path, const CDib* const* images, const uint32_t* bitCounts, int count,
    uint16_t type, int hotspotX, int hotspotY, const SIconEncodeOptions& options,
    std::span<const SIconRawEntry> keptEntries = {}, IoResult* result = nullptr);

// One-image icon files of the current image at a fixed depth; hotspotX -1
// writes an icon, anything else a cursor with that hotspot.
bool SaveCurrentImageAsIcon1(const std::string& path, const CDib& image, int hotspotX, int hotspotY,
    const SIconEncodeOptions& options);
bool SaveCurrentImageAsIcon4(const std::string& path, const CDib& image, int hotspotX, int hotspotY,
    const SIconEncodeOptions& options);
bool SaveCurrentImageAsIcon8(const std::string& path, const CDib& image, int hotspotX, int hotspotY,
    const SIconEncodeOptions& options);
bool SaveCurrentImageAsIcon24(const std::string& path, const CDib& image, int hotspotX, int hotspotY,
    const SIconEncodeOptions& options);
bool SaveCurrentImageAsIcon32(const std::string& path, const CDib& image, int hotspotX, int hotspotY,
    const SIconEncodeOptions& options);

// The current image as a picture file, through the image library's writers.
// Below 32 bits the picture cannot hold alpha: half-transparent pixels are put
// on the matte colour; pixels below the alpha level show the matte (BMP, JPEG)
// or become the transparent colour (GIF, PNG). The image itself is untouched.
bool SaveCurrentImageAsBmp(
    const std::string& path, const CDib& image, int bitCount, const SIconEncodeOptions& options);
bool SaveCurrentImageAsGif(const std::string& path, const CDib& image, const SIconEncodeOptions& options);
// colour and quality are the JPEG choices the caller passes on unchanged.
bool SaveCurrentImageAsJpeg(
    const std::string& path, const CDib& image, bool colour, int quality, const SIconEncodeOptions& options);
bool SaveCurrentImageAsPng(
    const std::string& path, const CDib& image, int bitCount, const SIconEncodeOptions& options);
