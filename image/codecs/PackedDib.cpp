/*
 * Decodes a packed bitmap (information header, optional masks, colour table, rows) into a sink,
 * reads a BMP file by handing everything after its file header to the same decoder, and writes a
 * 32-bit packed bitmap. The decoder checks the header size, compression, depth and dimensions,
 * then fills a DibRows description (size, row order, masks, table and pixel offsets). Every range
 * is checked against the data before the sink allocates anything, and DecodeDibRows then fills the
 * pixels. Refusals go through Report with a reason; success returns the bit count.
 */
#include "image/codecs/PackedDib.h"

#include "image/codecs/Bmp.h"
#include "image/codecs/DibRows.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitFields = 3;
constexpr uint32_t kBiAlphaBitFields = 6;
// Version 2 headers and later carry the colour masks at offset 40, version 3
// and later the alpha mask after them; a 40-byte header is followed by them.
constexpr uint32_t kAlphaMaskHeaderSize = 56;
// Larger than the version 5 header (124 bytes) by far; a header claiming
// more is not a bitmap header.
constexpr uint32_t kMaxInfoHeaderSize = 4096;
// Windows' own 16-bit layout when no masks are given: 5 bits each.
constexpr uint32_t kMasks555[3] = { 0x7C00, 0x03E0, 0x001F };
// The clipboard block leaves room for one more pixel word, as its readers expect.
constexpr size_t kSpareBytes = 4;

// Every refusal passes through here, so each one returns Report's value with its kind and reason
// set in result.
int fail(IoResult* result, IoFailure failure, const std::string& reason)
{
    return Report(result, failure, reason);
}

} // namespace

int DecodePackedDib(ByteSpan data, PictureSink& sink, IoResult* result, const PackedDibOptions& options)
{
    if (data.size() < 4)
        return fail(result, IoFailure::Damaged, "the bitmap is cut short");
    // The header's first field is its own size. A value above 4,096 or below kDibInfoHeaderSize
    // means the bytes are not a bitmap header at all, while a plausible size that runs past the
    // data counts as damage.
    const uint32_t headerSize = LoadU32(data.data());
    if (headerSize > kMaxInfoHeaderSize)
        return fail(result, IoFailure::NotThisFormat,
            "the data do not start with a bitmap header: it would be " + std::to_string(headerSize)
                + " bytes long, and a bitmap header is at most 4,096");
    if (headerSize < kDibInfoHeaderSize)
        return fail(result, IoFailure::NotThisFormat, "the data do not start with a bitmap header");
    DibInfoHeader h;
    if (headerSize > data.size() || !ReadDibInfoHeader(data, 0, h))
        return fail(result, IoFailure::Damaged, "the bitmap is cut short");
    // A 64-bit depth is refused before the compression is looked at, so it gets its own reason.
    if (h.bitCount == 64)
        return fail(result, IoFailure::Unsupported, "bitmaps of 64 bits per pixel are not read");
    // BI_BITFIELDS (3) and BI_ALPHABITFIELDS (6) mean uncompressed rows described by masks; any
    // value other than these and BI_RGB is a compressed bitmap.
    const bool fields = h.compression == kBiBitFields || h.compression == kBiAlphaBitFields;
    if (h.compression != kBiRgb && !fields)
        return fail(result, IoFailure::Unsupported, "compressed bitmaps are not read");
    // With masks only 16 and 32 bits are allowed. Without masks, 16 bits is allowed as well and
    // gets the 5-5-5 masks below.
    if (fields ? (h.bitCount != 16 && h.bitCount != 32)
               : (!DibBitCountSupported(h.bitCount) && h.bitCount != 16))
        return fail(result, IoFailure::Unsupported, "bitmaps of this colour depth are not read");
    // A negative height means top-down rows. INT32_MIN is refused because its negation does not
    // fit in 32 bits.
    if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN)
        return fail(result, IoFailure::Damaged, "the bitmap has no pixels");
    const int64_t height = h.height < 0 ? -int64_t(h.height) : h.height;
    if (!PictureSizeAllowed(h.width, height))
        return fail(result, IoFailure::TooLarge, PictureTooLarge("the bitmap"));

    DibRows rows;
    rows.width = h.width;
    rows.height = int(height);
    rows.bitCount = h.bitCount;
    rows.topDown = h.height < 0;
    rows.opaqueWithoutAlpha = options.opaqueWithoutAlpha;
    // Masks lie inside a longer header, or follow a 40-byte one.
    uint64_t tableOffset = headerSize;
    if (fields) {
        const uint32_t maskCount = h.compression == kBiAlphaBitFields ? 4 : 3;
        const uint64_t maskOffset = kDibInfoHeaderSize;
        // The table starts after the masks or after the header, whichever is later. A 40-byte
        // header with three masks puts the table at max(40, 40 + 12) = 52; a 124-byte header keeps
        // 124.
        tableOffset = std::max<uint64_t>(headerSize, maskOffset + uint64_t(maskCount) * 4);
        if (!RangeInside(maskOffset, uint64_t(maskCount) * 4, data.size()))
            return fail(result, IoFailure::Damaged, "the bitmap is cut short");
        for (uint32_t i = 0; i < maskCount; ++i)
            rows.masks[i] = LoadU32(data.data() + maskOffset + i * 4);
        // Three masks were declared, but a header of 56 bytes or more also carries an alpha mask
        // right after them.
        if (maskCount == 3 && headerSize >= kAlphaMaskHeaderSize)
            rows.masks[3] = LoadU32(data.data() + maskOffset + 12);
        rows.bitFields = true;
    } else if (h.bitCount == 16) {
        std::copy(std::begin(kMasks555), std::end(kMasks555), rows.masks);
        rows.bitFields = true;
    }
    // Above 8 bits a table of colorsUsed entries may still sit before the rows.
    const uint32_t fullTable = DibFullTableEntries(h.bitCount);
    // A fullTable of 0 means the depth has no table of its own. Otherwise colorsUsed may not
    // exceed the full table.
    if (fullTable != 0 && h.colorsUsed > fullTable)
        return fail(result, IoFailure::Damaged, "the bitmap's colour table is larger than its depth allows");
    rows.tableOffset = tableOffset;
    rows.tableEntries = fullTable == 0 ? 0 : (h.colorsUsed == 0 ? fullTable : h.colorsUsed);
    // When fullTable is 0, colorsUsed entries are still skipped but none are used; for example, a
    // 40-byte header with colorsUsed 2 gives earliest = 40 + 2 × 4 = 48. Otherwise colorsUsed 0
    // means the full table.
    const uint64_t earliest = tableOffset + uint64_t(fullTable == 0 ? h.colorsUsed : rows.tableEntries) * 4;
    // A caller's offset may leave a gap after the table, but it may never point into it. The end
    // of the rows is checked against the data as well.
    rows.pixelOffset = options.pixelOffset == 0 ? earliest : options.pixelOffset;
    if (rows.pixelOffset < earliest || earliest > data.size() || DibRowsEnd(rows) > data.size())
        return fail(result, IoFailure::Damaged, "the bitmap is cut short");

    // heldWhole is true because the rows go into one Allocate'd picture, never row by row.
    if (!PictureHeldAllowed(sink, rows.width, rows.height, true))
        return fail(
            result, IoFailure::TooLarge, PictureHeldTooLarge("the bitmap", rows.width, rows.height, ""));
    uint32_t* pixels = sink.Allocate(rows.width, rows.height);
    if (!pixels)
        return fail(result, IoFailure::TooLarge, "the bitmap is too large to be made");
    // The stride is the width: the sink's rows have no padding.
    DecodeDibRows(data, rows, pixels, size_t(rows.width));
    return rows.bitCount;
}

int DecodeBmpFileAnyLayout(ByteSpan data, PictureSink& sink, IoResult* result)
{
    // The signature is checked first, so foreign data is reported as NotThisFormat rather than as
    // damage.
    if (data.size() < 2 || LoadU16(data.data()) != kBmpSignature)
        return fail(result, IoFailure::NotThisFormat, "not a BMP file");
    if (data.size() < kBmpFileHeaderSize)
        return fail(result, IoFailure::Damaged, "the BMP file is cut short");
    // bfOffBits counts from the start of the file. Subtracting the 14-byte file header makes it
    // count from the information header, as DecodePackedDib expects; for example, 54 becomes 40.
    const uint32_t offBits = LoadU32(data.data() + 10);
    PackedDibOptions options;
    // Files written with an unused fourth byte would otherwise decode as fully transparent.
    options.opaqueWithoutAlpha = true;
    // Writers that leave the offset 0 put the pixels right after the table.
    if (offBits != 0) {
        if (offBits < kBmpFileHeaderSize)
            return fail(result, IoFailure::Damaged, "the BMP file's pixel offset lies inside its header");
        options.pixelOffset = offBits - kBmpFileHeaderSize;
    }
    return DecodePackedDib(data.subspan(kBmpFileHeaderSize), sink, result, options);
}

std::vector<uint8_t> EncodePackedDib32(const PictureView& view)
{
    std::vector<uint8_t> out;
    if (view.Empty())
        return out;
    // Four bytes per pixel with no row padding; the same value goes into the header's image-size
    // field.
    const uint32_t imageBytes = uint32_t(view.width) * uint32_t(view.height) * 4;
    out.reserve(kDibInfoHeaderSize + imageBytes + kSpareBytes);
    AppendU32(out, uint32_t(kDibInfoHeaderSize));
    AppendU32(out, uint32_t(view.width));
    AppendU32(out, uint32_t(view.height)); // positive: rows bottom-up
    // Then one plane, 32 bits, BI_RGB and the image size. The four zeros that follow are the two
    // resolutions, colours used and colours important.
    AppendU16(out, 1);
    AppendU16(out, 32);
    AppendU32(out, kBiRgb);
    AppendU32(out, imageBytes);
    for (int i = 0; i < 4; ++i)
        AppendU32(out, 0);
    // The view is top-down, so it is read from its last row to its first to produce bottom-up
    // rows, each found through its stride.
    for (int y = view.height - 1; y >= 0; --y)
        for (int x = 0; x < view.width; ++x)
            AppendU32(out, view.Row(y)[x]);
    // The spare bytes are zero.
    out.resize(out.size() + kSpareBytes, 0);
    return out;
}
