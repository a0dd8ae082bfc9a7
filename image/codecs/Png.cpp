#include "image/codecs/Png.h"

#include "image/ColorValue.h"
#include "image/codecs/DibPicture.h"
#include "platform/AtomicFile.h"
#include "platform/ByteOrder.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <png.h>
#include <unordered_map>
#include <zlib.h>

namespace {

// Inflate cannot make more than 1032 bytes of one byte of deflate data (a 258-byte
// match in two one-bit codes); a header claiming more rows than that is a lie.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;
constexpr png_uint_32 kMaxCachedChunks = 1000;
// The first chunk's type follows the 8-byte signature and its length field.
constexpr uint64_t kIhdrTypeOffset = 12;

// A row of grey levels or palette indices of at most 8 bits, as stored, is at most this long.
constexpr size_t kMaxIndexedRowBytes = size_t(kMaxPictureSide);

void silentWarning(png_structp, png_const_charp) { }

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

[[noreturn]] void longJumpOnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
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

struct ReadStructs
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadStructs() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Everything between setjmp and the last libpng call lives here, with no C++
// object whose destructor a long jump could skip. A long jump out of libpng
// means the stream does not hold together; every other refusal says its kind.
int decodeWithLibpng(png_structp png, png_infop info, MemoryReader* reader, PictureSink* sink,
    uint8_t* rawRows, IoFailure* failure, RowsBeyondData* beyond)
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

    int result = channels * bitDepth;
    if (result == 16)
        result = 8;
    else if (result == 48)
        result = 24;
    else if (result == 64)
        result = 32;

    // A picture the sink keeps smaller, of grey levels or palette indices of at most 8 bits
    // (the kind a few kilobytes hold millions of rows of): its rows are read as stored, and one
    // the same as the row before it is neither expanded nor averaged again.
    if (interlace == PNG_INTERLACE_NONE && bitDepth <= 8
        && (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_PALETTE)
        && sink->Reduction(int(width), int(height)) > 1) {
        uint32_t colours[256];
        indexedColours(png, info, colourType, bitDepth, colours);
        png_read_update_info(png, info);
        const size_t rowBytes = png_get_rowbytes(png, info);
        if (rowBytes != (size_t(width) * size_t(bitDepth) + 7) / 8 || rowBytes > kMaxIndexedRowBytes) {
            *failure = IoFailure::Unsupported;
            return 0;
        }
        if (!sink->BeginRows(int(width), int(height))) {
            *failure = IoFailure::TooLarge;
            return 0;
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
        return result;
    }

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
        return 0;
    }

    if (passes == 1) {
        // Each row arrives once, top-down: the sink may keep a smaller picture of them.
        if (!sink->BeginRows(int(width), int(height))) {
            *failure = IoFailure::TooLarge;
            return 0;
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
            return 0;
        }
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < height; ++y)
                png_read_row(png, reinterpret_cast<png_bytep>(pixels + size_t(y) * width), nullptr);
    }
    png_read_end(png, nullptr);
    *failure = IoFailure::None;
    return result;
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

void appendToVector(png_structp png, png_bytep data, png_size_t count)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bool ok = true;
    try {
        out->insert(out->end(), data, data + count);
    } catch (...) {
        ok = false;
    }
    if (!ok)
        png_error(png, "write Error (not enough memory");
}

void flushNothing(png_structp) { }

struct WriteStructs
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    WriteStructs()
    {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &longJumpOnError, &silentWarning);
        if (png)
            info = png_create_info_struct(png);
    }
    ~WriteStructs() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// IHDR, pHYs, PLTE and tRNS for a layout; png_write_info is left to the caller.
void setHeader(png_structp png, png_infop info, const PngImage& image, int dpi)
{
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int depth = 8;
    if (image.kind == PngImage::Kind::Palette) {
        colourType = PNG_COLOR_TYPE_PALETTE;
        depth = image.indexBits;
    } else if (image.kind == PngImage::Kind::Rgb) {
        colourType = PNG_COLOR_TYPE_RGB;
    }
    png_set_IHDR(png, info, png_uint_32(image.Width()), png_uint_32(image.Height()), depth, colourType,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (dpi != 0) {
        const auto perMetre = png_uint_32(dpi / 0.0254 + 0.5);
        png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    }
    if (image.kind == PngImage::Kind::Palette) {
        png_color entries[256] {};
        const size_t count = size_t(1) << image.indexBits;
        for (size_t i = 0; i < image.palette.size() && i < count; ++i)
            entries[i] = { RedOf(image.palette[i]), GreenOf(image.palette[i]), BlueOf(image.palette[i]) };
        png_set_PLTE(png, info, entries, int(count));
        png_byte alpha = 0;
        png_set_tRNS(png, info, &alpha, 1, nullptr);
    } else if (image.kind == PngImage::Kind::Rgb) {
        png_color_16 key {};
        key.red = RedOf(image.key);
        key.green = GreenOf(image.key);
        key.blue = BlueOf(image.key);
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
}

bool encodeWithLibpng(png_structp png, png_infop info, const PngImage* image, int dpi, int level,
    std::vector<uint8_t>* out, uint8_t* row)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, &appendToVector, &flushNothing);
    png_set_compression_level(png, level);
    setHeader(png, info, *image, dpi);
    png_write_info(png, info);
    for (int y = 0; y < image->Height(); ++y) {
        image->PackRow(y, row);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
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
    const int bits = decodeWithLibpng(s.png, s.info, &reader, &sink, rawRows.data(), &failure, &beyond);
    if (bits == 0 && beyond.rowBytes != 0)
        return Report(result, IoFailure::Damaged,
            "the PNG file is damaged: its rows need " + std::to_string(beyond.rowBytes)
                + " bytes, more than its " + std::to_string(beyond.dataBytes)
                + " bytes of data can inflate to (inflate makes at most 1,032 bytes a byte)");
    if (bits == 0)
        return Report(result, failure, pngFailureReason(failure));
    return bits;
}

size_t PngImage::RowBytes() const
{
    const size_t w = size_t(Width());
    switch (kind) {
    case Kind::Palette:
        return indexBits == 4 ? (w + 1) / 2 : w;
    case Kind::Rgb:
        return w * 3;
    case Kind::Rgba:
        break;
    }
    return w * 4;
}

void PngImage::PackRow(int y, uint8_t* out) const
{
    const int w = Width();
    if (kind == Kind::Palette) {
        const uint8_t* src = indices + size_t(y) * size_t(w);
        if (indexBits == 8) {
            std::memcpy(out, src, size_t(w));
            return;
        }
        std::memset(out, 0, RowBytes());
        for (int x = 0; x < w; ++x)
            out[x / 2] |= uint8_t((src[x] & 0x0F) << ((x & 1) ? 0 : 4));
        return;
    }
    const uint32_t* src = view.Row(y);
    if (kind == Kind::Rgb) {
        for (int x = 0; x < w; ++x) {
            const uint32_t c = (src[x] >> 24) == 0 ? key : src[x];
            out[0] = RedOf(c);
            out[1] = GreenOf(c);
            out[2] = BlueOf(c);
            out += 3;
        }
        return;
    }
    for (int x = 0; x < w; ++x) {
        const uint32_t c = src[x];
        out[0] = RedOf(c);
        out[1] = GreenOf(c);
        out[2] = BlueOf(c);
        out[3] = uint8_t(c >> 24);
        out += 4;
    }
}

uint32_t FindFreeColourKey(const PictureView& view)
{
    if (view.Empty())
        return 1;
    std::vector<uint64_t> used((size_t(1) << 24) / 64, 0);
    for (int y = 0; y < view.height; ++y) {
        const uint32_t* row = view.Row(y);
        for (int x = 0; x < view.width; ++x) {
            const uint32_t rgb = row[x] & 0xFFFFFF;
            used[rgb >> 6] |= uint64_t(1) << (rgb & 63);
        }
    }
    used[0] |= 1; // the key starts at 1
    for (size_t i = 0; i < used.size(); ++i)
        if (used[i] != ~uint64_t(0))
            return uint32_t(i * 64 + size_t(std::countr_one(used[i])));
    return 0;
}

PngImage MakeRgbaPngImage(const PictureView& view)
{
    PngImage image;
    image.kind = PngImage::Kind::Rgba;
    image.view = view;
    return image;
}

PngImage MakeRgbPngImage(const PictureView& view)
{
    PngImage image = MakeRgbaPngImage(view);
    const uint32_t key = FindFreeColourKey(view);
    if (key != 0) {
        image.kind = PngImage::Kind::Rgb;
        image.key = key;
    }
    return image;
}

PngImage MakePalettePngImage(
    const uint8_t* indices, int width, int height, std::vector<uint32_t> palette, int requestedBits)
{
    PngImage image;
    image.kind = PngImage::Kind::Palette;
    image.view.width = width;
    image.view.height = height;
    image.view.stride = width;
    image.indices = indices;
    image.indexBits = 8;
    if (requestedBits <= 4) {
        // The reduction's palette may name more entries than the picture uses (the fixed
        // colours beside the transparent slot are 17); what counts is the indices written.
        const size_t count = size_t(width) * size_t(height);
        image.indexBits = std::all_of(indices, indices + count, [](uint8_t i) { return i < 16; }) ? 4 : 8;
    }
    const size_t entries = size_t(1) << image.indexBits;
    if (palette.size() > entries)
        palette.resize(entries);
    image.palette = std::move(palette);
    return image;
}

bool EncodePng(const PngImage& image, int dpi, int compressionLevel, std::vector<uint8_t>& out)
{
    if (image.Width() <= 0 || image.Height() <= 0 || uint64_t(image.Width()) > 0x7FFFFFFF
        || (image.kind == PngImage::Kind::Palette ? image.indices == nullptr : image.view.pixels == nullptr))
        return false;
    WriteStructs s;
    if (!s.info)
        return false;
    std::vector<uint8_t> row(image.RowBytes() + 16);
    const size_t start = out.size();
    if (encodeWithLibpng(s.png, s.info, &image, dpi, compressionLevel, &out, row.data()))
        return true;
    out.resize(start);
    return false;
}

void ApngDelayFraction(int delayMs, uint16_t& numerator, uint16_t& denominator)
{
    const int64_t ms = std::max(delayMs, 0);
    if (ms <= 0xFFFF) {
        numerator = uint16_t(ms);
        denominator = 1000;
    } else if ((ms + 5) / 10 <= 0xFFFF) {
        numerator = uint16_t((ms + 5) / 10);
        denominator = 100;
    } else {
        numerator = uint16_t(std::min<int64_t>((ms + 500) / 1000, 0xFFFF));
        denominator = 1;
    }
}

namespace {

constexpr png_byte kAcTL[5] = "acTL";
constexpr png_byte kFcTL[5] = "fcTL";
constexpr png_byte kFdAT[5] = "fdAT";

} // namespace

struct ApngWriter::State
{
    std::string path;
    std::vector<uint8_t> stream;
    WriteStructs structs;
    std::unique_ptr<PngImage> layout; // palette and key of the first frame
    int width = 0;
    int height = 0;
    int frameCount = 0;
    int playCount = 0;
    int dpi = 0;
    uint32_t sequence = 0;
    int framesWritten = 0;
    bool failed = false;
};

ApngWriter::ApngWriter() = default;
ApngWriter::~ApngWriter()
{
    End(false);
}

int ApngWriter::Width() const
{
    return m_state ? m_state->width : 0;
}
int ApngWriter::Height() const
{
    return m_state ? m_state->height : 0;
}
int ApngWriter::FramesWritten() const
{
    return m_state ? m_state->framesWritten : 0;
}
const PngImage* ApngWriter::Layout() const
{
    return m_state ? m_state->layout.get() : nullptr;
}

bool ApngWriter::Begin(const std::string& path, int width, int height, int frameCount, int playCount, int dpi)
{
    End(false);
    if (!PictureSizeAllowed(width, height))
        return false;
    auto state = std::make_unique<State>();
    // The file is written at the end; a folder we cannot write to fails now.
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const auto probe = CreateTempFile(folder.empty() ? "." : folder, ".qn-apng-");
    if (!state->structs.info || probe.empty())
        return false;
    std::error_code ignored;
    std::filesystem::remove(probe, ignored);
    state->path = path;
    state->width = width;
    state->height = height;
    state->frameCount = std::max(frameCount, 0);
    state->playCount = std::max(playCount, 0);
    state->dpi = dpi;
    m_state = std::move(state);
    return true;
}

namespace {

std::vector<uint8_t> frameControl(uint32_t sequence, int width, int height, int delayMs)
{
    std::vector<uint8_t> fc;
    AppendU32Be(fc, sequence);
    AppendU32Be(fc, uint32_t(width));
    AppendU32Be(fc, uint32_t(height));
    AppendU32Be(fc, 0);
    AppendU32Be(fc, 0);
    uint16_t num = 0, den = 0;
    ApngDelayFraction(delayMs, num, den);
    AppendU16Be(fc, num);
    AppendU16Be(fc, den);
    fc.push_back(0); // dispose: none
    fc.push_back(0); // blend: source
    return fc;
}

bool writeFirstFrame(png_structp png, png_infop info, const PngImage* frame, int dpi, const uint8_t* actl,
    const uint8_t* fctl, size_t fctlSize, std::vector<uint8_t>* out, uint8_t* row)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, &appendToVector, &flushNothing);
    png_set_compression_level(png, 9);
    setHeader(png, info, *frame, dpi);
    png_write_info(png, info);
    png_write_chunk(png, kAcTL, actl, 8);
    png_write_chunk(png, kFcTL, fctl, fctlSize);
    for (int y = 0; y < frame->Height(); ++y) {
        frame->PackRow(y, row);
        png_write_row(png, row);
    }
    return true;
}

bool writeChunk(png_structp png, const png_byte* name, const uint8_t* data, size_t size)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_chunk(png, name, data, size);
    return true;
}

bool writeEnd(png_structp png)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_end(png, nullptr);
    return true;
}

bool sameLayout(const PngImage& a, const PngImage& b)
{
    return a.kind == b.kind && a.indexBits == b.indexBits
        && (a.kind != PngImage::Kind::Rgb || a.key == b.key);
}

} // namespace

bool ApngWriter::AddFrame(const PngImage& frame, int delayMs)
{
    if (!m_state || m_state->failed)
        return false;
    State& s = *m_state;
    bool ok = frame.Width() > 0 && frame.Height() > 0;
    std::vector<uint8_t> row(frame.RowBytes() + 16);
    try {
        if (ok && s.framesWritten == 0) {
            ok = frame.Width() == s.width && frame.Height() == s.height;
            uint8_t actl[8];
            StoreU32Be(actl, uint32_t(s.frameCount));
            StoreU32Be(actl + 4, uint32_t(s.playCount));
            const auto fctl = frameControl(s.sequence, frame.Width(), frame.Height(), delayMs);
            ok = ok
                && writeFirstFrame(s.structs.png, s.structs.info, &frame, s.dpi, actl, fctl.data(),
                    fctl.size(), &s.stream, row.data());
            if (ok)
                s.layout = std::make_unique<PngImage>(frame);
        } else if (ok) {
            ok = frame.Width() <= s.width && frame.Height() <= s.height && sameLayout(frame, *s.layout);
            if (ok) {
                const auto fctl = frameControl(s.sequence, frame.Width(), frame.Height(), delayMs);
                ok = writeChunk(s.structs.png, kFcTL, fctl.data(), fctl.size());
            }
            if (ok) {
                std::vector<uint8_t> raw;
                const size_t rowBytes = frame.RowBytes();
                raw.resize(size_t(frame.Height()) * (rowBytes + 1));
                for (int y = 0; y < frame.Height(); ++y) {
                    uint8_t* dst = raw.data() + size_t(y) * (rowBytes + 1);
                    dst[0] = 0; // filter: none
                    frame.PackRow(y, row.data());
                    std::memcpy(dst + 1, row.data(), rowBytes);
                }
                uLongf packed = compressBound(uLong(raw.size()));
                std::vector<uint8_t> fdat(4 + packed);
                StoreU32Be(fdat.data(), s.sequence + 1);
                ok = compress2(fdat.data() + 4, &packed, raw.data(), uLong(raw.size()), 9) == Z_OK;
                if (ok) {
                    fdat.resize(4 + packed);
                    ok = writeChunk(s.structs.png, kFdAT, fdat.data(), fdat.size());
                    ++s.sequence;
                }
            }
        }
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        End(false);
        return false;
    }
    ++s.sequence;
    ++s.framesWritten;
    return true;
}

bool ApngWriter::End(bool finish, IoResult* result)
{
    if (!m_state)
        return true;
    std::unique_ptr<State> state = std::move(m_state);
    if (!finish || state->framesWritten == 0)
        return !finish;
    if (!writeEnd(state->structs.png))
        return Report(result, IoFailure::CannotWrite, "the animated PNG could not be finished") != 0;
    // The control chunk names the frames actually written, whatever Begin was told.
    auto& bytes = state->stream;
    for (size_t pos = 8; pos + 12 <= bytes.size();) {
        const uint32_t length = LoadU32Be(&bytes[pos]);
        if (std::memcmp(&bytes[pos + 4], "acTL", 4) == 0 && length == 8 && pos + 20 <= bytes.size()) {
            StoreU32Be(&bytes[pos + 8], uint32_t(state->framesWritten));
            StoreU32Be(&bytes[pos + 16], uint32_t(crc32(crc32(0, nullptr, 0), &bytes[pos + 4], 12)));
            break;
        }
        pos += 12 + size_t(length);
    }
    return FinishPictureWrite(true, "", state->path, bytes, result);
}

// CDib's PNG members.

namespace {

constexpr int kFileCompressionLevel = 7;
constexpr int kMemoryCompressionLevel = 9;

// The layout of a still picture for a requested depth: 4 or 8 a palette with a
// transparent slot, 24 RGB with a colour key, anything else RGBA.
bool layoutFor(const CDib& dib, int bitDepth, PngImage& image, std::vector<uint8_t>& indices)
{
    if (bitDepth < 4)
        bitDepth = 4;
    if (bitDepth == 4 || bitDepth == 8) {
        std::vector<uint32_t> palette;
        const bool computed = bitDepth == 8;
        if (!ReduceToPalette(dib, bitDepth == 8 ? 256 : 16, computed, true, false, indices, palette))
            return false;
        image = MakePalettePngImage(
            indices.data(), dib.GetWidth(), dib.GetHeight(), std::move(palette), bitDepth);
        return true;
    }
    image = bitDepth == 24 ? MakeRgbPngImage(ViewOf(dib)) : MakeRgbaPngImage(ViewOf(dib));
    return true;
}

bool encodeDib(const CDib& dib, int bitDepth, int dpi, int level, std::vector<uint8_t>& out)
{
    if (dib.GetWidth() <= 0 || dib.GetHeight() <= 0)
        return false;
    PngImage image;
    std::vector<uint8_t> indices;
    return layoutFor(dib, bitDepth, image, indices) && EncodePng(image, dpi, level, out);
}

} // namespace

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

bool CDib::SavePng(const std::string& path, int bitDepth, int dpi, IoResult* result) const
{
    std::vector<uint8_t> out;
    const bool encoded = encodeDib(*this, bitDepth, dpi, kFileCompressionLevel, out);
    return FinishPictureWrite(encoded, "the picture could not be made into a PNG file", path, out, result);
}

size_t CDib::SavePngToMemory(uint8_t* buffer, size_t capacity, int bitDepth, int dpi) const
{
    std::vector<uint8_t> out;
    if (!encodeDib(*this, bitDepth, dpi, kMemoryCompressionLevel, out))
        return 0;
    if (!buffer)
        return out.size();
    if (out.size() > capacity)
        return 0;
    std::memcpy(buffer, out.data(), out.size());
    return out.size();
}

struct CDib::ApngStream
{
    ApngWriter writer;
    int bitDepth = 32;
    std::vector<uint32_t> palette; // the first frame's, for palette streams
};

void CDib::DropApngStream(ApngStream* stream)
{
    delete stream;
}

int CDib::BeginApng(
    const std::string& path, int width, int height, int frameCount, int playCount, int bitDepth, int dpi)
{
    m_apngStream.reset();
    if (width == 0)
        width = GetWidth();
    if (height == 0)
        height = GetHeight();
    auto stream = std::make_unique<ApngStream>();
    stream->bitDepth = bitDepth < 4 ? 4 : bitDepth;
    if (!stream->writer.Begin(path, width, height, frameCount, playCount, dpi))
        return 0;
    m_apngStream.reset(stream.release());
    return 1;
}

namespace {

uint32_t nearestEntry(const std::vector<uint32_t>& palette, uint32_t colour)
{
    int best = 1;
    int bestDistance = INT32_MAX;
    for (size_t i = 1; i < palette.size(); ++i) {
        const int dr = int((palette[i] >> 16) & 0xFF) - int((colour >> 16) & 0xFF);
        const int dg = int((palette[i] >> 8) & 0xFF) - int((colour >> 8) & 0xFF);
        const int db = int(palette[i] & 0xFF) - int(colour & 0xFF);
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return uint32_t(best);
}

} // namespace

int CDib::AddApngFrame(const CDib* frame, int delayMs)
{
    if (!m_apngStream)
        return 0;
    ApngStream& s = *m_apngStream;
    bool ok = frame && frame->GetWidth() > 0 && frame->GetHeight() > 0;
    const PngImage* layout = s.writer.Layout();
    PngImage image;
    std::vector<uint8_t> indices;
    std::vector<uint32_t> adjusted;
    if (ok && !layout) {
        ok = layoutFor(*frame, s.bitDepth, image, indices);
    } else if (ok && layout->kind == PngImage::Kind::Palette) {
        // One PLTE serves every frame: later frames take the first frame's colours.
        const auto& palette = layout->palette;
        const size_t count = size_t(frame->GetWidth()) * size_t(frame->GetHeight());
        indices.resize(count);
        std::unordered_map<uint32_t, uint8_t> cache;
        const uint32_t* px = frame->GetPixels();
        for (size_t i = 0; i < count; ++i) {
            if ((px[i] >> 24) == 0) {
                indices[i] = 0;
                continue;
            }
            const uint32_t rgb = px[i] & 0xFFFFFF;
            auto it = cache.find(rgb);
            if (it == cache.end())
                it = cache.emplace(rgb, uint8_t(nearestEntry(palette, rgb))).first;
            indices[i] = it->second;
        }
        image = MakePalettePngImage(
            indices.data(), frame->GetWidth(), frame->GetHeight(), palette, layout->indexBits);
        image.indexBits = layout->indexBits;
    } else if (ok && layout->kind == PngImage::Kind::Rgb) {
        // The key is the first frame's; a visible pixel of a later frame that has
        // the key's colour moves one step in blue so that it stays visible.
        const PictureView view = ViewOf(*frame);
        adjusted.resize(size_t(view.width) * size_t(view.height));
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x) {
                uint32_t c = view.Row(y)[x];
                if ((c >> 24) != 0 && (c & 0xFFFFFF) == layout->key)
                    c ^= 1;
                adjusted[size_t(y) * size_t(view.width) + size_t(x)] = c;
            }
        image = MakeRgbaPngImage({ adjusted.data(), view.width, view.height, view.width });
        image.kind = PngImage::Kind::Rgb;
        image.key = layout->key;
    } else if (ok) {
        image = MakeRgbaPngImage(ViewOf(*frame));
    }
    if (!ok || !s.writer.AddFrame(image, delayMs)) {
        m_apngStream.reset();
        return 0;
    }
    return 1;
}

int CDib::EndApng(bool finish, IoResult* result)
{
    if (!m_apngStream)
        return 1;
    std::unique_ptr<ApngStream> stream(m_apngStream.release());
    return stream->writer.End(finish, result) ? 1 : 0;
}
