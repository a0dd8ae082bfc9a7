#pragma once

// The seam between the codecs (which work on byte spans and plain pixel buffers)
// and CDib.

#include "image/Dib.h"
#include "image/codecs/PictureIo.h"

#include <span>
#include <string>
#include <vector>

// Decodes straight into a CDib: the picture is created at the decoded size.
class DibPictureSink : public PictureSink
{
public:
    DibPictureSink(CDib& target, bool memoryOnly)
        : m_target(target)
        , m_memoryOnly(memoryOnly)
    {
    }
    uint32_t* Allocate(int width, int height) override
    {
        return m_target.Create(width, height, m_memoryOnly) ? m_target.GetPixels() : nullptr;
    }

private:
    CDib& m_target;
    bool m_memoryOnly;
};

// A codec's reader: the file's depth or kind, or 0 with the reason in result.
using PictureDecoder = int (*)(std::span<const uint8_t> data, PictureSink& sink, IoResult* result);

// Reads the picture file at path into target through decode; 0 with the
// reason in result when the file cannot be read or decode refuses it.
int LoadPictureFile(
    CDib& target, const std::string& path, bool memoryOnly, PictureDecoder decode, IoResult* result);

inline PictureView ViewOf(const CDib& dib)
{
    return { dib.GetPixels(), dib.GetWidth(), dib.GetHeight(), dib.GetStride() };
}

// A picture reduced to byte indices for a palette file: one index per pixel
// (rows of width bytes) and the palette as colour words. False when the picture is
// empty or cannot be reduced.
bool ReduceToPalette(const CDib& dib, int colours, bool computePalette, bool transparentSlot, bool dither,
    std::vector<uint8_t>& indices, std::vector<uint32_t>& palette);
