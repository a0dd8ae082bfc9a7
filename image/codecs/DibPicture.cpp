/*
 * Connects the span-based codecs to CDib. Loading reads the file's bytes and decodes them into a
 * DibPictureSink, which creates the CDib at the decoded size. ReduceToPalette turns a CDib into
 * per-pixel byte indices plus a palette of colour words for palette writers.
 */
#include "image/codecs/DibPicture.h"

#include <algorithm>

int LoadPictureFile(
    CDib& target, const std::string& path, bool memoryOnly, PictureDecoder decode, IoResult* result)
{
    const auto data = ReadPictureFile(path, result);
    if (!data)
        return 0;
    DibPictureSink sink(target, memoryOnly);
    return decode(BytesOf(*data), sink, result);
}

bool ReduceToPalette(const CDib& dib, int colours, bool computePalette, bool transparentSlot, bool dither,
    std::vector<uint8_t>& indices, std::vector<uint32_t>& palette)
{
    const int w = dib.GetWidth();
    const int h = dib.GetHeight();
    if (w <= 0 || h <= 0)
        return false;
    indices.assign(size_t(w) * size_t(h), 0);
    // One entry more than colours, leaving room for a transparent slot.
    std::vector<RGBQUAD> entries(size_t(colours) + 1);
    if (!dib.ConvertToIndexed(colours, indices, entries, computePalette, transparentSlot, dither))
        return false;
    const uint8_t largest = *std::max_element(indices.begin(), indices.end());
    // Keeps at least colours entries, plus the transparent slot, and more if an index points past
    // them, but never more than entries holds; e.g. 256 colours with the slot give 257 palette
    // words.
    const size_t used = std::max<size_t>(size_t(largest) + 1, size_t(colours) + (transparentSlot ? 1 : 0));
    palette.clear();
    for (size_t i = 0; i < std::min(used, entries.size()); ++i) {
        const RGBQUAD& q = entries[i];
        palette.push_back(0xFF000000 | (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue);
    }
    // With a transparent slot, entry 0 is made fully transparent by clearing its alpha byte.
    if (transparentSlot)
        palette[0] &= 0x00FFFFFF;
    return true;
}
