/*
 * Reads and writes uncompressed BMP files over byte spans and connects them to CDib's load and
 * save members. parse checks the file and info headers in order, filling a Parsed record whose
 * flags show how far it got, and describes the pixel rows as a DibRows that DecodeDibRows turns
 * into 32-bit pixels in the sink's buffer. The writers append a 14-byte file header, a 40-byte
 * info header, an optional colour table and bottom-up rows padded to DibRowBytes.
 * LoadBmpFromMemory accepts only 32-bit files and, when it refuses one, parses again to return one
 * of the BmpMemoryError codes.
 */
#include "image/codecs/Bmp.h"

#include "image/codecs/DibPicture.h"
#include "image/codecs/DibRows.h"

#include <algorithm>
#include <cstring>

namespace {

// The compression value of an uncompressed BMP.
constexpr uint32_t kBiRgb = 0;
// Pixels laid out by masks in the header (as ImageMagick and GIMP write BMPs with alpha): no
// compression, but a layout this reader does not follow.
constexpr uint32_t kBiBitFields = 3;

// The flags stay set when parse fails later, so callers can tell how far the header was read.
struct Parsed
{
    bool signature = false; // the file header is there and starts with "BM"
    bool headerRead = false; // the info header's fields were read
    DibInfoHeader info;
    DibRows rows;
};

IoResult fail(IoFailure failure, const std::string& reason)
{
    return IoResult::Fail(failure, reason);
}

IoResult parse(ByteSpan data, Parsed& p)
{
    // Fewer than 2 bytes or any other signature means this is not a BMP at all.
    if (data.size() < 2 || LoadU16(data.data()) != kBmpSignature)
        return fail(IoFailure::NotThisFormat, "not a BMP file");
    // Needs the 14-byte file header plus the 4-byte info header size that follows it.
    if (data.size() < kBmpFileHeaderSize + 4)
        return fail(IoFailure::Damaged, "the BMP file is cut short");
    p.signature = true;
    // The file header's bfOffBits field.
    const uint32_t offBits = LoadU32(data.data() + 10);
    const uint32_t infoSize = LoadU32(data.data() + kBmpFileHeaderSize);
    // Headers shorter than 40 bytes (OS/2) carry other fields; we do not read them.
    if (infoSize < kBmpInfoHeaderSize)
        return fail(IoFailure::Unsupported, "BMP files with OS/2 headers are not read");
    DibInfoHeader& h = p.info;
    // The size is checked against the bytes left before anything is read; data.size() is at least
    // 18 here, so the subtraction cannot wrap.
    if (infoSize > data.size() - kBmpFileHeaderSize || !ReadDibInfoHeader(data, kBmpFileHeaderSize, h))
        return fail(IoFailure::Damaged, "the BMP file is cut short");
    p.headerRead = true;
    if (h.compression == kBiBitFields)
        return fail(IoFailure::Unsupported, "BMP files whose pixels are laid out by bit fields are not read");
    if (h.compression != kBiRgb)
        return fail(IoFailure::Unsupported, "compressed BMP files are not read");
    if (!DibBitCountSupported(h.bitCount))
        return fail(IoFailure::Unsupported, "BMP files of this colour depth are not read");
    // A negative height marks rows stored top-down.
    if (h.height < 0)
        return fail(IoFailure::Unsupported, "top-down BMP files are not read");
    if (h.width <= 0 || h.height == 0)
        return fail(IoFailure::Damaged, "the BMP file has no pixels");
    if (!PictureSizeAllowed(h.width, h.height))
        return fail(IoFailure::TooLarge, PictureTooLarge("the BMP picture"));
    DibRows& rows = p.rows;
    rows.width = h.width;
    rows.height = h.height;
    rows.bitCount = h.bitCount;
    // The table follows the info header whatever its length: a 124-byte header puts it at 138.
    rows.tableOffset = kBmpFileHeaderSize + uint64_t(infoSize);
    rows.opaqueWithoutAlpha = true;
    // Only indexed depths take colours from the table; above 8 bits a table
    // that a writer left in the file is passed over by bfOffBits.
    const uint32_t fullTable = DibFullTableEntries(h.bitCount);
    // colorsUsed 0 means the full table: an 8-bit file with colorsUsed 16 has 16 entries, while a
    // 24-bit file has none whatever colorsUsed says.
    rows.tableEntries = h.colorsUsed == 0 || fullTable == 0 ? fullTable : h.colorsUsed;
    if (rows.tableEntries > fullTable)
        return fail(IoFailure::Damaged, "the BMP file's colour table is larger than its depth allows");
    // The pixels start at bfOffBits, which must lie past the headers and the colour
    // table; writers that leave it 0 put the pixels right after them.
    const uint64_t earliest = rows.tableOffset + uint64_t(rows.tableEntries) * 4;
    rows.pixelOffset = offBits == 0 ? earliest : offBits;
    if (rows.pixelOffset < earliest || DibRowsEnd(rows) > data.size())
        return fail(IoFailure::Damaged, "the BMP file is cut short");
    return IoResult::Success();
}

int decode(ByteSpan data, PictureSink& sink, IoResult* result, bool only32Bits)
{
    Parsed p;
    IoResult parsed = parse(data, p);
    // Only an uncompressed file of another depth gets this reason; any other failure keeps parse's
    // own.
    if (only32Bits && p.headerRead && p.info.compression == kBiRgb && p.info.bitCount != 32)
        parsed = fail(IoFailure::Unsupported, "only 32-bit BMP pictures are read from memory");
    if (!parsed) {
        if (result)
            *result = std::move(parsed);
        return 0;
    }
    if (!PictureHeldAllowed(sink, p.rows.width, p.rows.height, true))
        return Report(result, IoFailure::TooLarge,
            PictureHeldTooLarge("the BMP picture", p.rows.width, p.rows.height, ""));
    uint32_t* pixels = sink.Allocate(p.rows.width, p.rows.height);
    if (!pixels)
        return Report(result, IoFailure::TooLarge, "the BMP picture is too large to be made");
    // The destination stride is the width in pixels.
    DecodeDibRows(data, p.rows, pixels, size_t(p.rows.width));
    // The bit count is the nonzero success value.
    return p.rows.bitCount;
}

void appendHeaders(
    std::vector<uint8_t>& out, int width, int height, int bits, uint32_t colours, uint32_t imageBytes)
{
    // 8 bits give 14 + 40 + 256 × 4 = 1078; 24 and 32 bits, with no table, give 54.
    const uint32_t offBits = uint32_t(kBmpFileHeaderSize + kBmpInfoHeaderSize) + colours * 4;
    out.push_back('B');
    out.push_back('M');
    // File size, then a zero word for the two reserved fields.
    AppendU32(out, offBits + imageBytes);
    AppendU32(out, 0);
    AppendU32(out, offBits);
    AppendU32(out, uint32_t(kBmpInfoHeaderSize));
    AppendU32(out, uint32_t(width));
    AppendU32(out, uint32_t(height));
    // One plane, then the depth.
    AppendU16(out, 1);
    AppendU16(out, uint16_t(bits));
    AppendU32(out, kBiRgb);
    AppendU32(out, imageBytes);
    // Resolution fields are 0; the colour count is written only for indexed depths.
    AppendU32(out, 0);
    AppendU32(out, 0);
    AppendU32(out, bits <= 8 ? colours : 0);
    AppendU32(out, 0);
}

// 4 bits take the fixed 16-colour palette, 8 bits a palette computed for the picture.
size_t writeIndexedBmp(const CDib& dib, int bits, bool dither, std::vector<uint8_t>& out)
{
    std::vector<uint8_t> indices;
    std::vector<uint32_t> palette;
    // A failed reduction yields 0, which SaveBmp treats as failure.
    if (!ReduceToPalette(dib, 1 << bits, bits == 8, false, dither, indices, palette))
        return 0;
    return EncodeBmpIndexed(indices.data(), dib.GetWidth(), dib.GetHeight(), palette, bits, out);
}

bool fitsFile(int width, int height, int bits)
{
    // Row bytes times height, plus 2048 for the headers and the largest table, must stay below 4
    // GiB because the header's size fields are 32-bit; the products are 64-bit so they cannot
    // overflow.
    return width > 0 && height > 0
        && DibRowBytes(uint64_t(width), bits) * uint64_t(height) + 2048 < 0xFFFFFFFFull;
}

} // namespace

int DecodeBmp(ByteSpan data, PictureSink& sink, IoResult* result)
{
    return decode(data, sink, result, false);
}

int DecodeBmp32(ByteSpan data, PictureSink& sink, IoResult* result)
{
    return decode(data, sink, result, true);
}

size_t EncodeBmpIndexed(const uint8_t* indices, int width, int height, const std::vector<uint32_t>& palette,
    int bits, std::vector<uint8_t>& out)
{
    // Returns 0 with out untouched for null indices, other depths or sizes that cannot fit.
    if (!indices || (bits != 4 && bits != 8) || !fitsFile(width, height, bits))
        return 0;
    const uint32_t colours = 1u << bits;
    const size_t row = size_t(DibRowBytes(uint64_t(width), bits));
    const uint32_t imageBytes = uint32_t(row * size_t(height));
    const size_t start = out.size();
    appendHeaders(out, width, height, bits, colours, imageBytes);
    for (uint32_t i = 0; i < colours; ++i)
        AppendU32(out, i < palette.size() ? palette[i] & 0xFFFFFF : 0);
    std::vector<uint8_t> line(row);
    // The last row goes first, as the positive height written in the header requires.
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* src = indices + size_t(y) * size_t(width);
        // Cleared for every row so the 4-bit OR starts from zero and the padding stays 0.
        std::fill(line.begin(), line.end(), 0);
        if (bits == 8)
            std::memcpy(line.data(), src, size_t(width));
        else
            for (int x = 0; x < width; ++x)
                line[size_t(x) / 2] |= uint8_t((src[x] & 0x0F) << ((x & 1) ? 0 : 4));
        out.insert(out.end(), line.begin(), line.end());
    }
    return out.size() - start;
}

size_t EncodeBmp24(const PictureView& view, std::vector<uint8_t>& out)
{
    if (view.Empty() || !fitsFile(view.width, view.height, 24))
        return 0;
    const size_t row = size_t(DibRowBytes(uint64_t(view.width), 24));
    const size_t start = out.size();
    appendHeaders(out, view.width, view.height, 24, 0, uint32_t(row * size_t(view.height)));
    std::vector<uint8_t> line(row, 0);
    for (int y = view.height - 1; y >= 0; --y) {
        const uint32_t* src = view.Row(y);
        for (int x = 0; x < view.width; ++x) {
            // Blue, green, red from the low byte up; the padding bytes of line are never written
            // and stay 0.
            line[size_t(x) * 3] = uint8_t(src[x]);
            line[size_t(x) * 3 + 1] = uint8_t(src[x] >> 8);
            line[size_t(x) * 3 + 2] = uint8_t(src[x] >> 16);
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out.size() - start;
}

size_t EncodeBmp32(const PictureView& view, std::vector<uint8_t>& out)
{
    if (view.Empty() || !fitsFile(view.width, view.height, 32))
        return 0;
    // Rows of 4-byte pixels need no padding, so each row's words are copied byte for byte, alpha
    // included.
    const size_t row = size_t(view.width) * 4;
    const size_t start = out.size();
    appendHeaders(out, view.width, view.height, 32, 0, uint32_t(row * size_t(view.height)));
    out.reserve(out.size() + row * size_t(view.height));
    for (int y = view.height - 1; y >= 0; --y) {
        const auto* src = reinterpret_cast<const uint8_t*>(view.Row(y));
        out.insert(out.end(), src, src + row);
    }
    return out.size() - start;
}

int CDib::LoadBmp(const std::string& path, bool memoryOnly, IoResult* result)
{
    return LoadPictureFile(*this, path, memoryOnly, &DecodeBmp, result);
}

int CDib::LoadBmpFromMemory(const uint8_t* data, size_t size, bool memoryOnly, IoResult* result)
{
    if (!data)
        return Report(result, IoFailure::CannotRead, "no data to read");
    const ByteSpan bytes(data, size);
    DibPictureSink sink(*this, memoryOnly);
    // A readable 32-bit file returns 32 here.
    if (const int bits = DecodeBmp32(bytes, sink, result))
        return bits;
    // The memory reader's own codes, judged in the order the header is read:
    // the bit count before the size and the length of the data.
    Parsed p;
    const IoResult parsed = parse(bytes, p);
    // Fewer than 18 bytes gives 0, otherwise a missing signature gives kBmpNotBmp.
    if (!p.signature)
        return size < kBmpFileHeaderSize + 4 ? 0 : kBmpNotBmp;
    if (!p.headerRead)
        return 0;
    // Bit-field layouts also land here as kBmpCompressed.
    if (p.info.compression != kBiRgb)
        return kBmpCompressed;
    if (p.info.bitCount != 32)
        return kBmpNot32Bits;
    if (!PictureSizeAllowed(p.info.width, p.info.height))
        return kBmpNoImage;
    // The header was fine but the picture could not be held or made; any other damage gives 0.
    return parsed ? kBmpNoImage : 0;
}

size_t CDib::WriteBmp4(std::vector<uint8_t>& out, bool dither) const
{
    return writeIndexedBmp(*this, 4, dither, out);
}

size_t CDib::WriteBmp8(std::vector<uint8_t>& out, bool dither) const
{
    return writeIndexedBmp(*this, 8, dither, out);
}

size_t CDib::WriteBmp24(std::vector<uint8_t>& out) const
{
    return EncodeBmp24(ViewOf(*this), out);
}

size_t CDib::WriteBmp32(std::vector<uint8_t>& out) const
{
    return EncodeBmp32(ViewOf(*this), out);
}

bool CDib::SaveBmp(const std::string& path, int bitsPerPixel, bool dither, IoResult* result) const
{
    std::vector<uint8_t> out;
    size_t written = 0;
    // Depths below 4 become 4; any depth other than 4, 8 or 24 is written as 32.
    if (bitsPerPixel < 4)
        bitsPerPixel = 4;
    if (bitsPerPixel == 4)
        written = WriteBmp4(out, dither);
    else if (bitsPerPixel == 8)
        written = WriteBmp8(out, dither);
    else if (bitsPerPixel == 24)
        written = WriteBmp24(out);
    else
        written = WriteBmp32(out);
    return FinishPictureWrite(
        written != 0, "the picture could not be made into a BMP file", path, out, result);
}
