#pragma once

// The picture readers' limits, each held against a valid picture just inside it, made by Pillow,
// and a hostile one just past it. A picture of the largest size would cost a gigabyte decoded
// whole, so the large ones are read as the import reads them: made smaller while decoded.

#include "canvas/ImageAreaSelection.h"
#include "iconfiles/ToolRunner.h"
#include "image/codecs/Jpeg.h"
#include "image/codecs/PackedDib.h"
#include "image/codecs/PictureIo.h"
#include "image/codecs/PictureReduce.h"
#include "image/codecs/Png.h"
#include "image/codecs/Tiff.h"
#include "platform/ByteOrder.h"
#include "platform/SizeLimits.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace qn::test::limits {

namespace fs = std::filesystem;

// Runs Python lines with Pillow's Image at hand and its own size guard off (the files here are
// as large as ours allow on purpose); `path` stands for the file's path in them.
inline bool Pillow(const fs::path& path, const std::string& lines)
{
    const std::string code = "from PIL import Image, PngImagePlugin\nImage.MAX_IMAGE_PIXELS = None\npath = "
        + Quote(path) + "\n" + lines;
    return RunTool(std::string(kPython) + " -c " + Quote(code)) == 0;
}

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A file just past a limit: not read, refused for the reason's kind, the limit named.
inline void ExpectRefusedNaming(int read, const IoResult& why, IoFailure failure, const std::string& limit)
{
    EXPECT_EQ(read, 0);
    EXPECT_EQ(why.failure, failure);
    EXPECT_TRUE(Contains(why.reason, limit)) << why.reason;
}

inline uint32_t Crc32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// A PNG file with its header's height changed, the header's checksum made again.
inline std::vector<uint8_t> PngWithHeight(std::vector<uint8_t> file, uint32_t height)
{
    StoreU32Be(&file[12 + 4 + 4], height);
    StoreU32Be(&file[12 + 4 + 13], Crc32(&file[12], 4 + 13));
    return file;
}

// A little-endian TIFF file (as Pillow writes it here) with one-value tags of its first
// directory changed.
inline std::vector<uint8_t> TiffWithTags(
    std::vector<uint8_t> file, std::initializer_list<std::pair<uint16_t, uint32_t>> tags)
{
    const uint32_t directory = LoadU32(&file[4]);
    const uint16_t count = LoadU16(&file[directory]);
    for (const auto& [tag, value] : tags) {
        bool found = false;
        for (uint16_t i = 0; i < count && !found; ++i) {
            uint8_t* entry = &file[directory + 2 + 12 * size_t(i)];
            if (LoadU16(entry) != tag)
                continue;
            found = true;
            if (LoadU16(entry + 2) == 3) // SHORT
                StoreU16(entry + 8, uint16_t(value));
            else
                StoreU32(entry + 8, value);
        }
        EXPECT_TRUE(found) << "tag " << tag;
    }
    return file;
}

constexpr uint16_t kTiffImageLength = 257;
constexpr uint16_t kTiffRowsPerStrip = 278;

// Pictures are read up to 16,384 pixels a side, which takes the 2^28 pixels in all too: a blank
// page of the largest size is read (made smaller while decoded, here to a sixteenth); a picture
// one pixel wider or taller is refused, by every reader, with the limit named.
inline void CheckPictureSize(const fs::path& dir)
{
    static_assert(kMaxPictureSide * kMaxPictureSide == kMaxPicturePixels);
    const fs::path page = dir / "page.png";
    ASSERT_TRUE(Pillow(page, "Image.new('1', (16384, 16384), 1).save(path)"));
    BufferPictureSink kept;
    ReducingPictureSink sink(kept, int64_t(4096) * 4096);
    IoResult why;
    ASSERT_EQ(LoadPicture(page.string(), sink, &why), 1) << why.reason;
    EXPECT_EQ(sink.SourceWidth(), 16384);
    EXPECT_EQ(sink.SourceHeight(), 16384);
    EXPECT_EQ(kept.At(kept.width - 1, kept.height - 1), 0xFFFFFFFFu);

    struct Past
    {
        const char* file;
        const char* save;
    };
    const Past past[] = {
        { "wide.png", "Image.new('1', (16385, 1), 1).save(path)" },
        { "tall.tif", "Image.new('1', (1, 16385), 1).save(path, compression='group4')" },
        { "wide.bmp", "Image.new('1', (16385, 1), 1).save(path)" },
        { "tall.gif", "Image.new('L', (1, 16385), 9).save(path)" },
        { "wide.jpg", "Image.new('L', (16385, 8), 9).save(path)" },
    };
    for (const Past& p : past) {
        SCOPED_TRACE(p.file);
        ASSERT_TRUE(Pillow(dir / p.file, p.save));
        BufferPictureSink whole;
        IoResult refused;
        EXPECT_EQ(LoadPicture((dir / p.file).string(), whole, &refused), 0);
        EXPECT_EQ(refused.failure, IoFailure::TooLarge);
        EXPECT_TRUE(Contains(refused.reason, "at most 16,384 pixels a side")) << refused.reason;
    }
}

// Picture files are read into memory up to 1 GB plus 64 MB. Files of that size are sparse here
// (a small picture, the rest a hole), so that only the reading costs memory, not the disk. A TIFF
// is not read into memory but in the parts its first page needs: one past the limit is read.
inline void CheckPictureFileBytes(const fs::path& dir)
{
    const fs::path pages = dir / "pages.tif";
    ASSERT_TRUE(Pillow(pages, "Image.new('RGB', (16, 16), (10, 20, 30)).save(path)"));
    fs::resize_file(pages, kMaxPictureFileBytes + 1);
    BufferPictureSink tiff;
    IoResult tiffWhy;
    EXPECT_EQ(LoadPicture(pages.string(), tiff, &tiffWhy), 24) << tiffWhy.reason;
    EXPECT_EQ(tiff.At(15, 15), 0xFF0A141Eu);

    const fs::path file = dir / "padded.png";
    ASSERT_TRUE(Pillow(file, "Image.new('RGB', (16, 16), (10, 20, 30)).save(path)"));
    for (const uint64_t size : { kMaxPictureFileBytes, kMaxPictureFileBytes + 1 }) {
        SCOPED_TRACE(size);
        fs::resize_file(file, size); // what follows the picture's end is not read as picture
        BufferPictureSink sink;
        IoResult why;
        const int read = LoadPicture(file.string(), sink, &why);
        if (size == kMaxPictureFileBytes) {
            EXPECT_EQ(read, 24) << why.reason;
            EXPECT_EQ(sink.At(15, 15), 0xFF0A141Eu);
        } else {
            ExpectRefusedNaming(read, why, IoFailure::TooLarge, "1,140,850,688 bytes");
        }
    }
}

// A PNG's rows may need at most 1,032 bytes for each byte of its data, inflate's largest
// expansion. zlib's best on a blank page comes close: that page is read, and the same data under
// a header asking for one row more than the limit allows is refused with the limit named.
inline void CheckPngInflate(const fs::path& dir)
{
    const fs::path page = dir / "page.png";
    ASSERT_TRUE(Pillow(page, "Image.new('1', (16384, 8192), 0).save(path, compress_level=9)"));
    const std::vector<uint8_t> file = ReadBytes(page);
    // The reader counts the data from the first data chunk's own bytes on.
    const std::string text(file.begin(), file.end());
    const size_t idat = text.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    const uint64_t dataBytes = file.size() - (idat + 4), rowBytes = 1 + 16384 / 8;
    EXPECT_GT(8192 * rowBytes / dataBytes, 1025u) << "the valid page is not close to the limit";

    BufferPictureSink kept;
    ReducingPictureSink sink(kept, kMaxAreaPicturePixels);
    IoResult why;
    ASSERT_EQ(DecodePng(file, sink, &why), 1) << why.reason;
    EXPECT_EQ(sink.SourceHeight(), 8192);

    const uint64_t mostRows = dataBytes * 1032 / rowBytes;
    ASSERT_LE(mostRows + 1, uint64_t(kMaxPictureSide));
    for (const uint64_t rows : { mostRows, mostRows + 1 }) {
        SCOPED_TRACE(rows);
        BufferPictureSink none(0);
        IoResult refused;
        EXPECT_EQ(DecodePng(PngWithHeight(file, uint32_t(rows)), none, &refused), 0);
        EXPECT_EQ(Contains(refused.reason, "at most 1,032 bytes a byte"), rows > mostRows) << refused.reason;
    }
}

// A PNG chunk other than the picture's data holds at most 8 MB: Pillow's text chunk of exactly
// that is read past, one a byte longer refused with the limit named.
inline void CheckPngChunk(const fs::path& dir)
{
    constexpr uint64_t kChunk = uint64_t(8) << 20;
    for (const uint64_t length : { kChunk, kChunk + 1 }) {
        SCOPED_TRACE(length);
        const fs::path file = dir / "text.png";
        // The chunk holds the key, a zero byte and the text.
        ASSERT_TRUE(Pillow(file,
            "info = PngImagePlugin.PngInfo()\ninfo.add_text('k', 'a' * " + std::to_string(length - 2)
                + ")\nImage.new('RGB', (4, 4), (10, 20, 30)).save(path, pnginfo=info)"));
        BufferPictureSink sink;
        IoResult why;
        const int read = DecodePng(ReadBytes(file), sink, &why);
        if (length == kChunk) {
            EXPECT_EQ(read, 24) << why.reason;
        } else {
            ExpectRefusedNaming(read, why, IoFailure::TooLarge,
                "tEXt chunk (8388609 bytes) would pass the limit of 8388608 bytes");
        }
    }
}

// libpng keeps at most 1,000 text and unknown chunks; past that it drops them unread, and the
// picture is read all the same.
inline void CheckPngChunksKept(const fs::path& dir)
{
    for (const int chunks : { 1000, 1001 }) {
        SCOPED_TRACE(chunks);
        const fs::path file = dir / "texts.png";
        ASSERT_TRUE(Pillow(file,
            "info = PngImagePlugin.PngInfo()\nfor i in range(" + std::to_string(chunks)
                + "):\n    info.add_text('k%d' % i, 'text')\n"
                  "Image.new('RGB', (4, 4), (10, 20, 30)).save(path, pnginfo=info)"));
        BufferPictureSink sink;
        IoResult why;
        EXPECT_EQ(DecodePng(ReadBytes(file), sink, &why), 24) << why.reason;
        EXPECT_EQ(sink.At(3, 3), 0xFF0A141Eu);
    }
}

// A TIFF's data may hold at most as much picture as the largest expansion of its compression
// allows. A blank page of fax coding as Pillow writes it (about a bit a row, over 4,096 bytes of
// picture a byte of file), as large as a picture is held whole, is read whole; for each compression a header
// asking for the most rows the file can hold gets past the limit (to the sink, which here takes nothing), and
// one row more is refused with the compression's limit named.
inline void CheckTiffExpansion(const fs::path& dir)
{
    const fs::path page = dir / "page.tif";
    ASSERT_TRUE(Pillow(page, "Image.new('1', (16384, 5461), 0).save(path, compression='group4')"));
    const std::vector<uint8_t> pageBytes = ReadBytes(page);
    EXPECT_GT(uint64_t(16384 / 8) * 5461 / pageBytes.size(), 4096u) << "the page is not a fax page's best";
    BufferPictureSink whole;
    IoResult why;
    ASSERT_EQ(DecodeTiff(pageBytes, whole, &why), 1) << why.reason;
    EXPECT_EQ(whole.At(16383, 5460), 0xFF000000u);

    struct Coding
    {
        const char* pillow;
        const char* mode;
        int width;
        uint64_t bytesPerByte; // 0: rows
        const char* rule;
    };
    const Coding codings[] = {
        { "raw", "L", 1024, 1, "uncompressed data hold a byte a byte" },
        { "packbits", "L", 1024, 64, "PackBits data make at most 64 bytes a byte" },
        { "tiff_adobe_deflate", "L", 1024, 1032, "Deflate data make at most 1,032 bytes a byte" },
        { "tiff_lzw", "L", 1024, 4096, "LZW data make at most 4,096 bytes a byte" },
        { "group3", "1", 16384, 0, "fax data code at most a row a bit" },
        { "group4", "1", 16384, 0, "fax data code at most a row a bit" },
    };
    for (const Coding& c : codings) {
        SCOPED_TRACE(c.pillow);
        const fs::path file = dir / (std::string(c.pillow) + ".tif");
        ASSERT_TRUE(Pillow(file,
            "Image.new('" + std::string(c.mode) + "', (" + std::to_string(c.width)
                + ", 16), 0).save(path, compression='" + c.pillow + "')"));
        const std::vector<uint8_t> bytes = ReadBytes(file);
        const uint64_t rowBytes = std::string(c.mode) == "1" ? uint64_t(c.width) / 8 : uint64_t(c.width);
        const uint64_t mostRows
            = c.bytesPerByte ? bytes.size() * c.bytesPerByte / rowBytes : bytes.size() * 8;
        ASSERT_LE(mostRows + 1, uint64_t(kMaxPictureSide));
        for (const uint64_t rows : { mostRows, mostRows + 1 }) {
            SCOPED_TRACE(rows);
            BufferPictureSink none(0);
            IoResult refused;
            EXPECT_EQ(DecodeTiff(TiffWithTags(bytes,
                                     { { kTiffImageLength, uint32_t(rows) },
                                         { kTiffRowsPerStrip, uint32_t(rows) } }),
                          none, &refused),
                0);
            if (rows > mostRows) {
                EXPECT_EQ(refused.failure, IoFailure::Damaged);
                EXPECT_TRUE(Contains(refused.reason, c.rule)) << refused.reason;
            } else {
                EXPECT_EQ(refused.failure, IoFailure::TooLarge) << refused.reason;
            }
        }
    }
}

// A JPEG's Huffman-coded data spend at least a bit on each 8 x 8 block of each component (a
// progressive file's first scan of a component codes every block's DC value alone). Pillow's
// blank page at its best (two bits a block) is read; the same data under a header asking for the
// most block rows its coded data (from the scan's header to the end of the image, a comment
// before it not counted) can code get past the limit, and a block row more is refused with the
// limit named.
inline void CheckJpegBlocks(const fs::path& dir)
{
    const fs::path page = dir / "page.jpg";
    ASSERT_TRUE(
        Pillow(page, "Image.new('L', (4096, 4096), 0).save(path, optimize=True, comment=b'c' * 60000)"));
    const std::vector<uint8_t> file = ReadBytes(page);
    BufferPictureSink kept;
    ReducingPictureSink sink(kept, int64_t(2048) * 2048);
    IoResult why;
    ASSERT_EQ(DecodeJpeg(file, sink, &why), 24) << why.reason;
    EXPECT_EQ(kept.At(kept.width - 1, kept.height - 1), 0xFF000000u);
    // The coded data follow the scan's header and end before the end-of-image marker.
    const uint8_t sos[] = { 0xFF, 0xDA };
    const auto scan = std::search(file.begin(), file.end(), std::begin(sos), std::end(sos));
    ASSERT_NE(scan, file.end());
    const size_t scanAt = size_t(scan - file.begin());
    const uint64_t codedBytes
        = file.size() - 2 - (scanAt + 2 + (size_t(file[scanAt + 2]) << 8 | file[scanAt + 3]));

    // The frame header's height follows its marker, length and sample precision.
    const uint8_t sof[] = { 0xFF, 0xC0 };
    const auto frame = std::search(file.begin(), file.end(), std::begin(sof), std::end(sof));
    ASSERT_NE(frame, file.end());
    const size_t heightAt = size_t(frame - file.begin()) + 5;
    const uint64_t blocksPerRow = 4096 / 8, mostBlockRows = codedBytes * 8 / blocksPerRow;
    ASSERT_LE((mostBlockRows + 1) * 8, uint64_t(kMaxPictureSide));
    for (const uint64_t blockRows : { mostBlockRows, mostBlockRows + 1 }) {
        SCOPED_TRACE(blockRows);
        std::vector<uint8_t> taller = file;
        taller[heightAt] = uint8_t(blockRows * 8 >> 8);
        taller[heightAt + 1] = uint8_t(blockRows * 8);
        BufferPictureSink none(0);
        IoResult refused;
        EXPECT_EQ(DecodeJpeg(taller, none, &refused), 0);
        if (blockRows > mostBlockRows) {
            EXPECT_EQ(refused.failure, IoFailure::Damaged);
            EXPECT_TRUE(Contains(refused.reason, "Huffman coding spends at least a bit on a block"))
                << refused.reason;
        } else {
            EXPECT_EQ(refused.failure, IoFailure::TooLarge) << refused.reason;
        }
    }
}

// A little-endian TIFF of 1024 x 1024 RGB pixels with `samples` 8-bit samples each (the ones
// past three extra, of no stated meaning), in one ZSTD strip of 16 bytes that are no ZSTD data.
inline std::vector<uint8_t> WideSampleTiff(uint16_t samples)
{
    std::vector<uint8_t> file = { 'I', 'I', 42, 0, 8, 0, 0, 0 };
    struct Entry
    {
        uint16_t tag, type;
        uint32_t count, value; // value: an offset for the arrays, filled in below
    };
    std::vector<Entry> entries = {
        { 256, 4, 1, 1024 }, // width
        { 257, 4, 1, 1024 }, // height
        { 258, 3, samples, 0 }, // bits per sample
        { 259, 3, 1, 50000 }, // ZSTD
        { 262, 3, 1, 2 }, // RGB
        { 273, 4, 1, 0 }, // the strip's offset
        { 277, 3, 1, samples }, { 278, 4, 1, 1024 }, // rows per strip
        { 279, 4, 1, 16 }, // the strip's bytes
        { 284, 3, 1, 1 }, // samples interleaved
        { 338, 3, uint32_t(samples - 3), 0 }, // extra samples: unspecified
    };
    const size_t directory = 8, arrays = directory + 2 + 12 * entries.size() + 4;
    const size_t bitsAt = arrays, extraAt = bitsAt + 2 * size_t(samples),
                 stripAt = extraAt + 2 * size_t(samples);
    entries[2].value = uint32_t(bitsAt);
    entries[5].value = uint32_t(stripAt);
    entries[10].value = uint32_t(extraAt);
    file.resize(stripAt + 16, 0);
    StoreU16(&file[directory], uint16_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        uint8_t* e = &file[directory + 2 + 12 * i];
        StoreU16(e, entries[i].tag);
        StoreU16(e + 2, entries[i].type);
        StoreU32(e + 4, entries[i].count);
        if (entries[i].type == 3 && entries[i].count == 1)
            StoreU16(e + 8, uint16_t(entries[i].value));
        else
            StoreU32(e + 8, entries[i].value);
    }
    for (size_t k = 0; k < samples; ++k)
        StoreU16(&file[bitsAt + 2 * k], 8);
    return file;
}

// One allocation while a TIFF is decoded is at most 1 GB plus 1 MB, the largest picture's
// pixels and room: a strip of 1024 rows of 1024 pixels of 1,025 samples is that size, and one of
// 1,026 samples is refused with the limit named. No writer at hand makes such a picture without
// a gigabyte of work; the two files are written here, their strip no ZSTD data, which libtiff
// reads past as blank rows.
inline void CheckTiffAllocation(const fs::path&)
{
    for (const uint16_t samples : { 1025, 1026 }) {
        SCOPED_TRACE(samples);
        BufferPictureSink sink;
        IoResult why;
        const int read = DecodeTiff(WideSampleTiff(samples), sink, &why);
        if (samples == 1025) {
            EXPECT_NE(read, 0) << why.reason;
            EXPECT_EQ(sink.width, 1024);
        } else {
            ExpectRefusedNaming(read, why, IoFailure::TooLarge, "1,074,790,400 bytes: 1 GB plus 1 MB");
        }
    }
}

// A bitmap's information header is at most 4,096 bytes: Pillow's bitmap read with its header
// grown to that, and refused with a byte more.
inline void CheckBitmapHeader(const fs::path& dir)
{
    const fs::path file = dir / "b.bmp";
    ASSERT_TRUE(Pillow(file, "Image.new('RGB', (2, 2), (10, 20, 30)).save(path)"));
    const std::vector<uint8_t> bmp = ReadBytes(file);
    constexpr size_t kFileHeader = 14, kInfoHeader = 40;
    ASSERT_EQ(LoadU32(&bmp[kFileHeader]), kInfoHeader);
    for (const uint32_t header : { 4096u, 4097u }) {
        SCOPED_TRACE(header);
        std::vector<uint8_t> dib(bmp.begin() + kFileHeader, bmp.begin() + kFileHeader + kInfoHeader);
        dib.resize(header, 0);
        dib.insert(dib.end(), bmp.begin() + kFileHeader + kInfoHeader, bmp.end());
        StoreU32(dib.data(), header);
        BufferPictureSink sink;
        IoResult why;
        const int read = DecodePackedDib(dib, sink, &why);
        if (header == 4096) {
            EXPECT_EQ(read, 24) << why.reason;
            EXPECT_EQ(sink.At(1, 1), 0xFF0A141Eu);
        } else {
            ExpectRefusedNaming(
                read, why, IoFailure::NotThisFormat, "4097 bytes long, and a bitmap header is at most 4,096");
        }
    }
}

// Takes the rows a decoder hands over without keeping them, the way the import decides what it
// keeps (made smaller past the limit): what it keeps is only counted, so that a picture of the
// limit's size is read without holding a gigabyte. A picture handed over whole is refused.
class RowsCountedSink : public PictureSink
{
public:
    uint32_t* Allocate(int, int) override { return nullptr; }
    bool BeginRows(int width, int height) override
    {
        const int factor = m_rule.Reduction(width, height);
        keptWidth = (width + factor - 1) / factor;
        keptHeight = (height + factor - 1) / factor;
        m_row.assign(size_t(width), 0);
        return true;
    }
    uint32_t* Row(int) override { return m_row.data(); }
    int Reduction(int width, int height) const override { return m_rule.Reduction(width, height); }

    int keptWidth = 0;
    int keptHeight = 0;

private:
    BufferPictureSink m_none { 0 };
    ReducingPictureSink m_rule { m_none, kMaxAreaPicturePixels };
    std::vector<uint32_t> m_row;
};

// Pictures of up to 89,478,485 pixels are taken at their own size, by the import as by every
// reader: 16384 x 5461 pixels are read whole; 16384 x 5462 are read at half the size where the
// reader hands rows over (PNG, a JPEG of one scan), and refused with the limit named where it, or
// its library, holds the picture whole (TIFF, a progressive JPEG).
inline void CheckWholePicture(const fs::path& dir)
{
    static_assert(kMaxAreaPicturePixels == kMaxWholePicturePixels && 16384 * 5461 <= kMaxWholePicturePixels
        && 16384 * 5462 > kMaxWholePicturePixels);
    struct Case
    {
        const char* file;
        const char* save;
        int width, height; // as kept; 0 for refused
    };
    const Case cases[] = {
        { "inside.png", "Image.new('1', (16384, 5461), 1).save(path)", 16384, 5461 },
        { "inside.jpg", "Image.new('L', (16384, 5461), 0).save(path)", 16384, 5461 },
        { "past.png", "Image.new('1', (16384, 5462), 1).save(path)", 8192, 2731 },
        { "past.jpg", "Image.new('L', (16384, 5462), 0).save(path)", 8192, 2731 },
        { "past.tif", "Image.new('1', (16384, 5462), 1).save(path, compression='group4')", 0, 0 },
        { "past-progressive.jpg", "Image.new('L', (16384, 5462), 0).save(path, progressive=True)", 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(Pillow(dir / c.file, c.save));
        RowsCountedSink sink;
        IoResult why;
        const int read = LoadPicture((dir / c.file).string(), sink, &why);
        if (c.width != 0) {
            EXPECT_NE(read, 0) << why.reason;
            EXPECT_EQ(sink.keptWidth, c.width);
            EXPECT_EQ(sink.keptHeight, c.height);
        } else {
            ExpectRefusedNaming(read, why, IoFailure::TooLarge, "16384 x 5462 pixels");
            EXPECT_TRUE(Contains(why.reason, "only up to 89,478,485 pixels")) << why.reason;
        }
    }
}

} // namespace qn::test::limits
