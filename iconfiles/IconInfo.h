#pragma once

// The record of one image found in a file, an executable or an icon library:
// where it came from, what it is, and a small picture of it so that grids of
// thousands of results draw without reading any file again.

#include "platform/ByteOrder.h"
#include "platform/SizeLimits.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDib;

// Bits of CIconInfo::m_nKind.
constexpr uint32_t kIconKindIcon = 1;
constexpr uint32_t kIconKindCursor = 2;
constexpr uint32_t kIconKindPicture = 4;
constexpr uint32_t kIconKindResource = 8; // taken out of an executable or library resource

// m_nHotspotX of library images; a negative x means "no hotspot".
constexpr int kLibraryHotspotX = -2;

// The fields of the group (directory) entry that listed a library image, as
// its file held them.
struct SIconGroupEntry
{
    bool known = false; // false for an image no group listed, or one made here
    uint8_t width = 0; // 0 stands for 256
    uint8_t height = 0;
    uint8_t colorCount = 0;
    uint16_t bitCount = 0;
};

class CIconInfo
{
public:
    // The thumbnail: width x height colour words, rows from the top; null when
    // the image could not be decoded.
    std::unique_ptr<uint32_t[]> m_pPixels;
    std::string m_strFileName; // name and extension; empty for library images
    std::string m_strFolder; // the folder, ending with a separator
    int m_nIndex = 0; // the object of the file the image belongs to
    // Icon and cursor files only: the image's place among those the file gives a new document
    // (ReadDocumentImages); -1 elsewhere.
    int m_nImage = -1;
    int m_nCount = 0; // objects in the file
    int m_nWidth = 0;
    int m_nHeight = 0;
    uint32_t m_nKind = 0;
    int m_nHotspotX = -1;
    int m_nHotspotY = -1;
    int m_nBitCount = 0;
    int64_t m_nDataOffset = -1; // library only: file offset of the image's data
    int64_t m_nDataSize = -1; // library only: its length in bytes
    // Library only: the image's block as the file holds it, while the record
    // stands for that block unchanged. A library writes it back as it is, so
    // that what the program cannot decode, or would encode otherwise, is
    // kept. Copies share it.
    std::shared_ptr<const std::vector<uint8_t>> m_blockData;
    // Library only: the entry that listed the block. A block the program
    // cannot decode goes back with it, since nothing else tells its size and depth.
    SIconGroupEntry m_groupEntry;
    uint32_t m_bGroupHead = 0; // owned by the thumbnail grid
};

// Decodes one image block (PNG or bitmap) into the record: size, bit count
// and thumbnail; on failure no pixels and zero size and bit count.
// windowColor is the window background (a GDI colour) that transparent
// pixels of the thumbnail take. A block wider or higher than maxSide (the
// largest image the caller shows) is refused from its header, undecoded.
void DecodeIconInfoImage(
    CIconInfo& info, ByteSpan data, COLORREF windowColor, int maxSide = kMaxDecodedIconSide);

// Fills the record's thumbnail (at its width and height) from the image:
// pixels outside the image's clip rectangle or of alpha 0 become the window
// colour darkened by 24 on each channel, with alpha 0.
void SetIconInfoPixels(CIconInfo& info, const CDib& image, COLORREF windowColor);

// A copy of the record that owns its own thumbnail.
std::unique_ptr<CIconInfo> CopyIconInfo(const CIconInfo& from);

// Writes the record's thumbnail into dst at (0, 0), clipped to dst.
void IconInfoToDib(CDib* dst, const CIconInfo* info);
