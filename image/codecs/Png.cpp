// Reading PNG files through libpng, into a sink that may keep the picture smaller than it is.

#include "image/codecs/Png.h"

#include "image/codecs/DibPicture.h"
#include "image/codecs/PngParts.h"
#include "platform/ByteOrder.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <png.h>
#include <zlib.h>

namespace {

using png_parts::longJumpOnError;
using png_parts::silentWarning;

// Inflate cannot make more than 1032 bytes of one byte of deflate data (a 258-byte
// match in two one-bit codes); a header claiming more rows than that is a lie.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;
constexpr png_uint_32 kMaxCachedChunks = 1000;
// The first chunk's type follows the 8-byte signature and its length field.
constexpr uint64_t kIhdrTypeOffset = 12;

// A row of grey levels or palette indices of at most 8 bits, as stored, is at most this long.
constexpr size_t kMaxIndexedRowBytes = size_t(kMaxPictureSide);

// The colour word of each grey level or palette index of a picture of at most 8 bits, as
// libpng's expansion makes them: an index past the palette is opaque black.
void indexedColours(png_structp png, png_infop info, int colourType, int bitDepth, uint32_t* colours)
{
    std::fill_n(colours, 256, 0xFF000000u);
    png_bytep transAlpha = nullptr;
    int transCount = 0;
    png_color_16p transColour = nullptr;
    const bool trns = png_get_tRNS(png, info, &transAlpha, &transCount, &transColour) != 0;
    if (colourType == PNG_COLOR_TYPE_GRAY) {
        const int levels = 1 << bitDepth;
        for (int v = 0; v < levels; ++v)
            colours[v] = 0xFF000000u | uint32_t(v * 255 / (levels - 1)) * 0x010101u;
        if (trns && transColour && transColour->gray < levels)
            colours[transColour->gray] &= 0x00FFFFFFu;
        return;
    }
    png_colorp palette = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &palette, &count) && palette)
        for (int i = 0; i < std::min(count, 256); ++i)
            colours[i] = 0xFF000000u | uint32_t(palette[i].red) << 16 | uint32_t(palette[i].green) << 8
                | palette[i].blue;
    if (trns && transAlpha)
        for (int i = 0; i < std::min(transCount, 256); ++i)
            colours[i] = (colours[i] & 0x00FFFFFFu) | uint32_t(transAlpha[i]) << 24;
}

// Packed levels or indices, the first pixel in a byte's high bits, to colour words.
void expandIndexedRow(const uint8_t* row, int bitDepth, int width, const uint32_t* colours, uint32_t* out)
{
    if (bitDepth == 8) {
        for (int x = 0; x < width; ++x)
            out[x] = colours[row[x]];
        return;
    }
    const int perByte = 8 / bitDepth;
    const unsigned mask = (1u << bitDepth) - 1;
    for (int x = 0; x < width; ++x) {
        const int shift = 8 - bitDepth * (x % perByte + 1);
        out[x] = colours[(row[x / perByte] >> shift) & mask];
    }
}

// The first chunk is IHDR: its type and 13 bytes of data, then their CRC.
bool ihdrChecksumHolds(ByteSpan data)
{
    constexpr uint64_t kIhdrChecked = 4 + 13;
    uint32_t stored = 0;
    if (!ReadU32BeAt(data, kIhdrTypeOffset + kIhdrChecked, stored))
        return false;
    return stored == uint32_t(crc32(0, data.data() + kIhdrTypeOffset, uInt(kIhdrChecked)));
}

struct MemoryReader
{
    const uint8_t* data;
    size_t size;
    size_t position;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (reader->size - reader->position < count)
        png_error(png, "read Error");
    std::memcpy(out, reader->data + reader->position, count);
    reader->position += count;
}

// Rows that need more bytes than the data after the header can inflate to.
struct RowsBeyondData
{
    uint64_t rowBytes = 0;
    uint64_t dataBytes = 0;
};

// A picture refused for the size it would be held at (PictureHeldAllowed).
struct HeldTooLarge
{
    int width = 0;
    int height = 0;
    bool interlaced = false;
};

struct ReadStructs
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadStructs() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// The rows of a picture of grey levels or palette indices of at most 8 bits, as stored, into a
// sink that keeps it smaller: a row the same as the row before it is neither expanded nor
// averaged again. Called between decodeWithLibpng's setjmp and its last libpng call, under the
// same rule: no object with a destructor.
bool readIndexedRowsSmaller(png_structp png, png_infop info, PictureSink* sink, png_uint_32 width,
    png_uint_32 height, int colourType, int bitDepth, uint8_t* rawRows, IoFailure* failure)
{
    uint32_t colours[256];
    indexedColours(png, info, colourType, bitDepth, colours);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    if (rowBytes != (size_t(width) * size_t(bitDepth) + 7) / 8 || rowBytes > kMaxIndexedRowBytes) {
        *failure = IoFailure::Unsupported;
        return false;
    }
    if (!sink->BeginRows(int(width), int(height))) {
        *failure = IoFailure::TooLarge;
        return false;
    }
    uint8_t* row = rawRows;
    uint8_t* last = rawRows + kMaxIndexedRowBytes;
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, row, nullptr);
        if (y > 0 && std::memcmp(row, last, rowBytes) == 0 && sink->RepeatRow(int(y)))
            continue;
        expandIndexedRow(row, bitDepth, int(width), colours, sink->Row(int(y)));
        sink->RowDone(int(y));
        std::swap(row, last);
    }
    png_read_end(png, nullptr);
    *failure = IoFailure::None;
    return true;
}

// The rows of any other picture, expanded by libpng to 8-bit blue, green, red, alpha. Called
// between decodeWithLibpng's setjmp and its last libpng call, under the same rule.
bool readColourRows(png_structp png, png_infop info, PictureSink* sink, png_uint_32 width, png_uint_32 height,
    int colourType, int bitDepth, IoFailure* failure)
{
    if (bitDepth == 16)
        png_set_strip_16(png);
    png_set_packing(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFFFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4) {
        *failure = IoFailure::Unsupported;
        return false;
    }

    if (passes == 1) {
        // Each row arrives once, top-down: the sink may keep a smaller picture of them.
        if (!sink->BeginRows(int(width), int(height))) {
            *failure = IoFailure::TooLarge;
            return false;
        }
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, reinterpret_cast<png_bytep>(sink->Row(int(y))), nullptr);
            sink->RowDone(int(y));
        }
    } else {
        // Interlaced rows come back in every pass: the whole picture is needed.
        uint32_t* pixels = sink->Allocate(int(width), int(height));
        if (!pixels) {
            *failure = IoFailure::TooLarge;
            return false;
        }
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < height; ++y)
                png_read_row(png, reinterpret_cast<png_bytep>(pixels + size_t(y) * width), nullptr);
    }
    png_read_end(png, nullptr);
    *failure = IoFailure::None;
    return true;
}

// Everything between setjmp and the last libpng call lives here, with no C++
// object whose destructor a long jump could skip. A long jump out of libpng
// means the stream does not hold together; every other refusal says its kind.
int decodeWithLibpng(png_structp png, png_infop info, MemoryReader* reader, PictureSink* sink,
    uint8_t* rawRows, IoFailure* failure, RowsBeyondData* beyond, HeldTooLarge* held)
{
    // libpng refuses a side above its limits with the same long jump as damage;
    // the header, when its checksum holds, tells the two apart first.
    const ByteSpan bytes(reader->data, reader->size);
    uint32_t headerWidth = 0, headerHeight = 0;
    if (RangeInside(kIhdrTypeOffset, 4, bytes.size())
        && std::memcmp(reader->data + kIhdrTypeOffset, "IHDR", 4) == 0
        && ReadU32BeAt(bytes, kIhdrTypeOffset + 4, headerWidth)
        && ReadU32BeAt(bytes, kIhdrTypeOffset + 8, headerHeight)
        && (headerWidth > kMaxPictureSide || headerHeight > kMaxPictureSide) && ihdrChecksumHolds(bytes)) {
        *failure = IoFailure::TooLarge;
        return 0;
    }
    *failure = IoFailure::Damaged;
    if (setjmp(png_jmpbuf(png)))
        return 0;

    png_set_read_fn(png, reader, &readFromMemory);
    png_set_user_limits(png, png_uint_32(kMaxPictureSide), png_uint_32(kMaxPictureSide));
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxCachedChunks);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    if (!PictureSizeAllowed(width, height)) {
        *failure = IoFailure::TooLarge;
        return 0;
    }
    const int channels = png_get_channels(png, info);
    const uint64_t minimumRaw = uint64_t(height) * (1 + (uint64_t(width) * channels * bitDepth + 7) / 8);
    const uint64_t dataBytes = reader->size - reader->position;
    if (minimumRaw > dataBytes * kMaxInflateRatio) {
        *beyond = { minimumRaw, dataBytes };
        return 0;
    }
    // Interlaced rows come back in every pass, so such a picture is held whole.
    const bool interlaced = interlace != PNG_INTERLACE_NONE;
    if (!PictureHeldAllowed(*sink, int(width), int(height), interlaced)) {
        *held = { int(width), int(height), interlaced };
        *failure = IoFailure::TooLarge;
        return 0;
    }

    int result = channels * bitDepth;
    if (result == 16)
        result = 8;
    else if (result == 48)
        result = 24;
    else if (result == 64)
        result = 32;

    // A picture the sink keeps smaller, of grey levels or palette indices of at most 8 bits
    // (the kind a few kilobytes hold millions of rows of), is read as stored.
    if (interlace == PNG_INTERLACE_NONE && bitDepth <= 8
        && (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_PALETTE)
        && sink->Reduction(int(width), int(height)) > 1)
        return readIndexedRowsSmaller(png, info, sink, width, height, colourType, bitDepth, rawRows, failure)
            ? result
            : 0;

    return readColourRows(png, info, sink, width, height, colourType, bitDepth, failure) ? result : 0;
}

// libpng allocates and zeroes a buffer of a chunk's stated length before it reads
// a byte of it: a 143-byte file whose text chunk claims half a gigabyte costs seconds.
// Refusing a chunk that runs past the data keeps every such buffer within the bytes
// that are really there. A chunk other than the picture's data (which streams) above
// the chunk limit is refused here, with the limit named, before libpng refuses it.
IoResult checkChunks(ByteSpan data)
{
    constexpr uint64_t kSignatureBytes = 8;
    constexpr uint64_t kChunkFrameBytes = 12; // length, type and CRC
    uint64_t position = kSignatureBytes;
    uint32_t length = 0;
    while (ReadU32BeAt(data, position, length)) {
        if (!RangeInside(position, kChunkFrameBytes + length, data.size()))
            return IoResult::Fail(IoFailure::Damaged, "a part of the PNG file runs past its end");
        const uint8_t* type = data.data() + position + 4;
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
        if (length > kMaxChunkBytes && std::memcmp(type, "IDAT", 4) != 0)
            return LimitRefusal(
                "the PNG file's " + std::string(reinterpret_cast<const char*>(type), 4) + " chunk", length,
                kMaxChunkBytes, "8 MB for one chunk");
        position += kChunkFrameBytes + length;
    }
    return IoResult::Success();
}

std::string pngFailureReason(IoFailure failure)
{
    switch (failure) {
    case IoFailure::TooLarge:
        return PictureTooLarge("the PNG picture");
    case IoFailure::Unsupported:
        return "this kind of PNG picture is not read";
    default:
        return "the PNG file is damaged or cut short";
    }
}

} // namespace

int DecodePng(std::span<const uint8_t> data, PictureSink& sink, IoResult* result)
{
    if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0)
        return Report(result, IoFailure::NotThisFormat, "not a PNG file");
    if (IoResult chunks = checkChunks(data); !chunks) {
        if (result)
            *result = std::move(chunks);
        return 0;
    }
    ReadStructs s;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &longJumpOnError, &silentWarning);
    if (!s.png)
        return Report(result, IoFailure::TooLarge, "not enough memory to read the PNG file");
    s.info = png_create_info_struct(s.png);
    if (!s.info)
        return Report(result, IoFailure::TooLarge, "not enough memory to read the PNG file");
    MemoryReader reader { data.data(), data.size(), 0 };
    IoFailure failure = IoFailure::None;
    // Two rows as stored, for the reader of grey levels and palette indices; made here, since
    // nothing with a destructor may live where libpng can long-jump.
    std::vector<uint8_t> rawRows(2 * kMaxIndexedRowBytes);
    RowsBeyondData beyond;
    HeldTooLarge held;
    const int bits
        = decodeWithLibpng(s.png, s.info, &reader, &sink, rawRows.data(), &failure, &beyond, &held);
    if (bits == 0 && beyond.rowBytes != 0)
        return Report(result, IoFailure::Damaged,
            "the PNG file is damaged: its rows need " + std::to_string(beyond.rowBytes)
                + " bytes, more than its " + std::to_string(beyond.dataBytes)
                + " bytes of data can inflate to (inflate makes at most 1,032 bytes a byte)");
    if (bits == 0 && held.width != 0)
        return Report(result, IoFailure::TooLarge,
            PictureHeldTooLarge("the PNG picture", held.width, held.height,
                held.interlaced ? ", interlaced, which is held whole however small it is read" : ""));
    if (bits == 0)
        return Report(result, failure, pngFailureReason(failure));
    return bits;
}

int CDib::LoadPng(const std::string& path, uint64_t offset, bool memoryOnly, IoResult* result)
{
    const auto data = ReadPictureFile(path, result);
    if (!data)
        return 0;
    if (offset > data->size())
        return Report(result, IoFailure::Damaged, "the PNG data lie past the end of the file");
    DibPictureSink sink(*this, memoryOnly);
    return DecodePng(BytesOf(*data).subspan(size_t(offset)), sink, result);
}

int CDib::LoadPngFromMemory(const uint8_t* data, size_t size, bool memoryOnly, IoResult* result)
{
    if (!data)
        return Report(result, IoFailure::CannotRead, "no data to read");
    DibPictureSink sink(*this, memoryOnly);
    return DecodePng(std::span(data, size), sink, result);
}
