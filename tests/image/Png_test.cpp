/*
 * Tests the PNG codec and CDib's PNG entry points by encoding test pictures, reading the bytes
 * back, and checking pixels, chunk layout and refusals. chunksOf splits a byte stream into chunks
 * and checks each CRC, and findChunk picks one by type, so tests can inspect the tRNS, PLTE, pHYs,
 * acTL and fcTL payloads directly. Encoder tests build a PngImage with MakeRgbaPngImage,
 * MakeRgbPngImage or MakePalettePngImage, pass it to EncodePng, then decode it with DecodePng into
 * a sink. DecodePng's result is compared with 32, 24 or the palette bits, and with 0 on refusal.
 * APNG tests call Begin, then frames, then End, and check that the target file appears only after
 * a successful End.
 */
#include "image/CodecTestUtil.h"
#include "image/Dib.h"
#include "image/codecs/Png.h"
#include "testutil/TempDir.h"

#include <array>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

using namespace qn::test;

namespace {

PictureView viewOf(const std::vector<uint32_t>& pixels, int width, int height)
{
    return { pixels.data(), width, height, width };
}

// EXPECT rather than ASSERT records a failed encode but still returns the output. A dpi of 0
// writes no pHYs chunk, as ResolutionChunk checks.
std::vector<uint8_t> encode(const PngImage& image, int dpi = 0)
{
    std::vector<uint8_t> out;
    EXPECT_TRUE(EncodePng(image, dpi, 6, out));
    return out;
}

// One chunk as stored in the stream: its four-letter type and its payload, without the length and
// CRC fields around it.
struct Chunk
{
    std::string type;
    std::vector<uint8_t> data;
};

// Each chunk after the 8-byte signature is a 4-byte big-endian length, a 4-byte type, the data and
// a 4-byte CRC, so 12 bytes plus the data. For example, IHDR at position 8 with length 13 has its
// type at 12 to 15, data at 16 to 28 and CRC at 29 to 32, and the next chunk starts at 33.
std::vector<Chunk> chunksOf(const std::vector<uint8_t>& png)
{
    std::vector<Chunk> chunks;
    // The loop needs room for length, type and CRC even when the data is empty, so fewer than 12
    // remaining bytes end it.
    for (size_t pos = 8; pos + 12 <= png.size();) {
        const uint32_t len
            = (uint32_t(png[pos]) << 24) | (png[pos + 1] << 16) | (png[pos + 2] << 8) | png[pos + 3];
        // A chunk running past the end stops the walk without a failure, and the chunks found so
        // far are returned.
        if (pos + 12 + len > png.size())
            break;
        Chunk c { std::string(png.begin() + long(pos) + 4, png.begin() + long(pos) + 8),
            std::vector<uint8_t>(png.begin() + long(pos) + 8, png.begin() + long(pos) + 8 + len) };
        const uint32_t crc = (uint32_t(png[pos + 8 + len]) << 24) | (png[pos + 9 + len] << 16)
            | (png[pos + 10 + len] << 8) | png[pos + 11 + len];
        // The CRC covers the type and the data, which is len + 4 bytes starting at the type. The
        // type is streamed so a mismatch names its chunk.
        EXPECT_EQ(crc, uint32_t(crc32(0, &png[pos + 4], len + 4))) << c.type;
        chunks.push_back(std::move(c));
        pos += 12 + len;
    }
    return chunks;
}

// Returns the first chunk of that type, or nullptr. The pointer is into the caller's vector and is
// valid only while that vector lives.
const Chunk* findChunk(const std::vector<Chunk>& chunks, const std::string& type)
{
    for (auto& c : chunks)
        if (c.type == type)
            return &c;
    return nullptr;
}

} // namespace

TEST(Png, RgbaRoundTripIsExact)
{
    // The odd sizes 37 by 23 give rows of no round length. DecodePng returns 32 for this RGBA
    // stream.
    const auto pixels = TestPattern(37, 23, true);
    const auto png = encode(MakeRgbaPngImage(viewOf(pixels, 37, 23)));
    BufferPictureSink sink;
    EXPECT_EQ(DecodePng(png, sink), 32);
    ASSERT_EQ(sink.width, 37);
    ASSERT_EQ(sink.height, 23);
    EXPECT_EQ(sink.pixels, pixels);
}

TEST(Png, RgbWithKeyKeepsVisibleColoursAndTransparency)
{
    // Two opaque colours, one fully transparent pixel and one with alpha 0x80.
    std::vector<uint32_t> pixels = { 0xFF000001, 0xFF000002, 0x00FFFFFF, 0x80102030 };
    const auto image = MakeRgbPngImage(viewOf(pixels, 2, 2));
    ASSERT_EQ(image.kind, PngImage::Kind::Rgb);
    // Key 0 is the answer when no colour is free, as EveryColourUsedWritesRgba shows. Colours 1
    // and 2 are in use, so 3 is the smallest usable key.
    EXPECT_EQ(image.key, 3u);
    const auto png = encode(image);
    const auto chunks = chunksOf(png);
    const Chunk* trns = findChunk(chunks, "tRNS");
    ASSERT_NE(trns, nullptr);
    // Under the PNG standard an RGB tRNS holds the key as three 16-bit big-endian samples: red 0,
    // green 0, blue 3.
    EXPECT_EQ(trns->data, (std::vector<uint8_t> { 0, 0, 0, 0, 0, 3 }));
    BufferPictureSink sink;
    EXPECT_EQ(DecodePng(png, sink), 24);
    // The transparent pixel comes back as the key colour with alpha 0. The 0x80 pixel comes back
    // fully opaque.
    EXPECT_EQ(sink.pixels, (std::vector<uint32_t> { 0xFF000001, 0xFF000002, 0x00000003, 0xFF102030 }));
}

TEST(Png, ColourKeySearchFindsTheSmallestUnusedColour)
{
    std::vector<uint32_t> pixels;
    // Colours 0 to 299 each appear once. Before pixel 5 is replaced, no colour below 300 is free.
    for (uint32_t c = 0; c < 300; ++c)
        pixels.push_back(0xFF000000 | c);
    pixels[5] = 0x00000200; // a transparent pixel's colour counts too
    EXPECT_EQ(FindFreeColourKey(viewOf(pixels, 300, 1)), 5u);
}

TEST(Png, EveryColourUsedWritesRgba)
{
    // 4096 x 4096 is 2^24 pixels, one for each 24-bit colour, so no key is left and the result is
    // 0. The buffer is 64 MiB.
    std::vector<uint32_t> pixels(size_t(1) << 24);
    for (uint32_t c = 0; c < pixels.size(); ++c)
        pixels[c] = 0xFF000000 | c;
    EXPECT_EQ(FindFreeColourKey(viewOf(pixels, 4096, 4096)), 0u);
    EXPECT_EQ(MakeRgbPngImage(viewOf(pixels, 4096, 4096)).kind, PngImage::Kind::Rgba);
}

TEST(Png, PaletteDepthFollowsTheIndices)
{
    struct Case
    {
        int requested;
        size_t paletteSize;
        uint8_t largestIndex;
        int expectedBits;
    };
    // Each case is requested bits, palette size, largest index used, and the bits expected.
    const Case cases[] = {
        { 4, 16, 15, 4 },
        { 4, 17, 16, 8 }, // a transparent slot plus 16 colours does not fit a nibble
        { 2, 17, 15, 4 }, // unless the picture leaves the 17th entry unused
        { 8, 200, 199, 8 },
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> palette(c.paletteSize);
        for (size_t i = 0; i < palette.size(); ++i)
            palette[i] = 0xFF000000 | uint32_t(i * 0x010203);
        // Entry 0 is the transparent slot, and index 0 appears in every picture.
        palette[0] = 0;
        std::vector<uint8_t> indices = { 0, 1, c.largestIndex, 2, 3, 4 };
        // The 6 indices fill a 3 x 2 picture. Only largestIndex differs between cases, so it alone
        // decides whether 4 bits suffice; a request of 2 is raised to 4 for index 15.
        const auto image = MakePalettePngImage(indices.data(), 3, 2, palette, c.requested);
        EXPECT_EQ(image.indexBits, c.expectedBits);
        const auto png = encode(image);
        const auto chunks = chunksOf(png);
        const Chunk* plte = findChunk(chunks, "PLTE");
        ASSERT_NE(plte, nullptr);
        // The PLTE chunk holds 3 bytes for each of 2^bits entries, so 4 bits give 48 bytes. A
        // 17-entry palette written at 4 bits keeps only 16 entries.
        EXPECT_EQ(plte->data.size(), 3u << c.expectedBits);
        const Chunk* trns = findChunk(chunks, "tRNS");
        ASSERT_NE(trns, nullptr);
        // Only entry 0 is given an alpha; under the PNG standard entries past the end of tRNS are
        // opaque.
        EXPECT_EQ(trns->data, std::vector<uint8_t> { 0 });
        BufferPictureSink sink;
        EXPECT_EQ(DecodePng(png, sink), c.expectedBits);
        for (size_t i = 0; i < indices.size(); ++i) {
            const uint32_t expected = indices[i] == 0 ? 0u : palette[indices[i]];
            EXPECT_EQ(sink.pixels[i], expected) << "pixel " << i;
        }
    }
}

TEST(Png, ResolutionChunk)
{
    const auto pixels = TestPattern(2, 2, false);
    const auto chunks = chunksOf(encode(MakeRgbaPngImage(viewOf(pixels, 2, 2)), 96));
    const Chunk* phys = findChunk(chunks, "pHYs");
    ASSERT_NE(phys, nullptr);
    // 96 dpi is 96 / 0.0254 = 3779.5 pixels per metre, rounded to 3780 = 0x0EC4, for both axes.
    // The final 1 is the metre unit.
    EXPECT_EQ(phys->data, (std::vector<uint8_t> { 0, 0, 0x0E, 0xC4, 0, 0, 0x0E, 0xC4, 1 }));
    const auto plain = chunksOf(encode(MakeRgbaPngImage(viewOf(pixels, 2, 2))));
    EXPECT_EQ(findChunk(plain, "pHYs"), nullptr);
}

TEST(Png, DamagedDataIsRefused)
{
    const auto pixels = TestPattern(16, 16, true);
    const auto png = encode(MakeRgbaPngImage(viewOf(pixels, 16, 16)));
    // The cuts are: empty; part of the signature; the signature alone; right after IHDR (8 + 25
    // bytes); halfway; and without the 12-byte IEND plus the last byte of the chunk before it.
    for (size_t cut : { size_t(0), size_t(7), size_t(8), size_t(33), png.size() / 2, png.size() - 13 }) {
        BufferPictureSink sink;
        EXPECT_EQ(DecodePng(std::span(png.data(), cut), sink), 0) << cut;
    }
    auto bad = png;
    // Byte 20 lies in the IHDR data, bytes 16 to 28, while the CRC at bytes 29 to 32 is left as it
    // was.
    bad[20] ^= 0x40; // IHDR width, so its CRC no longer matches
    BufferPictureSink sink;
    EXPECT_EQ(DecodePng(bad, sink), 0);
}

TEST(Png, HeaderClaimingMoreThanTheDataCanHoldAllocatesNothing)
{
    const auto pixels = TestPattern(4, 4, true);
    auto png = encode(MakeRgbaPngImage(viewOf(pixels, 4, 4)));
    // IHDR says 16000 x 16000: within the cap, but the stream is far too short for it.
    png[16] = 0, png[17] = 0, png[18] = 0x3E, png[19] = 0x80;
    png[20] = 0, png[21] = 0, png[22] = 0x3E, png[23] = 0x80;
    // The CRC is recomputed over the 17 bytes of type and IHDR data and stored at 29 to 32. The
    // header itself is therefore valid, and only the missing pixel data can cause the refusal.
    const uint32_t crc = uint32_t(crc32(0, &png[12], 17));
    png[29] = uint8_t(crc >> 24), png[30] = uint8_t(crc >> 16), png[31] = uint8_t(crc >> 8),
    png[32] = uint8_t(crc);
    CountingSink sink;
    EXPECT_EQ(DecodePng(png, sink), 0);
    // No call reaches the sink, so the refusal happens before any picture is handed over.
    EXPECT_EQ(sink.calls, 0);
}

TEST(Png, FilesFromPilReadCorrectly)
{
    if (!HavePythonPil())
        GTEST_SKIP() << "no /usr/bin/python3 with PIL";
    TempDir dir;
    // The script writes its files under relative names into dir, where ReadBytes later finds them.
    ASSERT_TRUE(RunPython(R"(
im = Image.new('RGB', (5, 3))
im.putdata([(x * 50, y * 100, 7) for y in range(3) for x in range(5)])
im.save('rgb.png')
im.save('interlaced.png', interlace=1)
Image.new('I;16', (3, 1), 0x1234).save('grey16.png')
la = Image.new('LA', (2, 1)); la.putdata([(10, 0), (200, 128)]); la.save('la.png')
p = Image.new('P', (3, 1)); p.putpalette([255, 0, 0, 0, 255, 0, 0, 0, 255]); p.putdata([0, 1, 2])
p.info['transparency'] = bytes([255, 0, 77]); p.save('pal.png', transparency=bytes([255, 0, 77]))
)",
        dir.path()));
    struct Case
    {
        const char* file;
        int result;
        std::vector<uint32_t> first;
    };
    const Case cases[] = {
        { "rgb.png", 24, { 0xFF000007, 0xFF320007 } },
        { "interlaced.png", 24, { 0xFF000007, 0xFF320007 } },
        { "grey16.png", 8, { 0xFF121212 } },
        { "la.png", 8, { 0x000A0A0A, 0x80C8C8C8 } },
        { "pal.png", 2, { 0xFFFF0000, 0x0000FF00, 0x4D0000FF } },
    };
    for (const auto& c : cases) {
        BufferPictureSink sink;
        EXPECT_EQ(DecodePng(ReadBytes(dir / c.file), sink), c.result) << c.file;
        // Only as many pixels as both vectors hold are compared. A decode with too few pixels is
        // caught only by the result check.
        for (size_t i = 0; i < c.first.size() && i < sink.pixels.size(); ++i)
            EXPECT_EQ(sink.pixels[i], c.first[i]) << c.file << " pixel " << i;
    }
    BufferPictureSink rgb, interlaced;
    DecodePng(ReadBytes(dir / "rgb.png"), rgb);
    DecodePng(ReadBytes(dir / "interlaced.png"), interlaced);
    // Adam7 interlacing must not change the decoded pixels.
    EXPECT_EQ(rgb.pixels, interlaced.pixels);
}

TEST(Png, ApngFramesAndDelays)
{
    TempDir dir;
    const auto path = (dir / "anim.png").string();
    const auto frame0 = TestPattern(8, 6, true);
    const auto frame1 = TestPattern(4, 3, false);
    ApngWriter writer;
    ASSERT_TRUE(writer.Begin(path, 8, 6, 5, 0, 0));
    // Nothing appears at the path until End succeeds.
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_TRUE(writer.AddFrame(MakeRgbaPngImage(viewOf(frame0, 8, 6)), 40));
    // The second frame is smaller than the canvas; a first frame of that size is refused in the
    // next test.
    ASSERT_TRUE(writer.AddFrame(MakeRgbaPngImage(viewOf(frame1, 4, 3)), 100000));
    ASSERT_TRUE(writer.End(true));

    const auto png = ReadBytes(path);
    const auto chunks = chunksOf(png);
    std::vector<std::string> order;
    for (auto& c : chunks)
        order.push_back(c.type);
    EXPECT_EQ(order, (std::vector<std::string> { "IHDR", "acTL", "fcTL", "IDAT", "fcTL", "fdAT", "IEND" }));
    const Chunk* actl = findChunk(chunks, "acTL");
    // The first field counts the frames written, not the 5 passed to Begin. The second field,
    // num_plays, is 0.
    EXPECT_EQ(actl->data, (std::vector<uint8_t> { 0, 0, 0, 2, 0, 0, 0, 0 })); // frames actually written
    // In an fcTL payload, bytes 20 to 23 hold delay_num and delay_den as 16-bit big-endian values,
    // so 40 ms is stored as 40/1000 (0x03E8). chunks[2] and chunks[4] are the two fcTL chunks in
    // the order checked above.
    EXPECT_EQ(std::vector<uint8_t>(chunks[2].data.begin() + 20, chunks[2].data.begin() + 24),
        (std::vector<uint8_t> { 0, 40, 0x03, 0xE8 }));
    EXPECT_EQ(std::vector<uint8_t>(chunks[4].data.begin() + 20, chunks[4].data.begin() + 24),
        (std::vector<uint8_t> { 0x27, 0x10, 0, 100 })); // 100000 ms as 10000/100
    BufferPictureSink sink;
    // A plain decode reads the default image from IDAT, which is the first frame.
    EXPECT_EQ(DecodePng(png, sink), 32);
    EXPECT_EQ(sink.pixels, frame0);

    if (HavePythonPil()) {
        ASSERT_TRUE(RunPython(R"(
im = Image.open('anim.png')
assert im.n_frames == 2, im.n_frames
im.seek(1)
im.load()
)",
            dir.path()));
    }
}

TEST(Png, ApngRefusesFramesThatDoNotFitAndKeepsTheOldFile)
{
    TempDir dir;
    const auto path = (dir / "anim.png").string();
    WriteBytes(path, { 'o', 'l', 'd' });
    const auto big = TestPattern(9, 6, false);
    const auto small = TestPattern(4, 4, false);
    {
        ApngWriter writer;
        ASSERT_TRUE(writer.Begin(path, 8, 6, 2, 0, 0));
        // The first frame must cover the whole 8 x 6 canvas, so a 4 x 4 frame fails here.
        EXPECT_FALSE(
            writer.AddFrame(MakeRgbaPngImage(viewOf(small, 4, 4)), 10)); // first frame must fill the canvas
        EXPECT_FALSE(writer.AddFrame(MakeRgbaPngImage(viewOf(small, 4, 4)), 10)); // stream abandoned
        writer.End(true); // nothing left to finish
    }
    {
        ApngWriter writer;
        const auto full = TestPattern(8, 6, false);
        ASSERT_TRUE(writer.Begin(path, 8, 6, 2, 0, 0));
        ASSERT_TRUE(writer.AddFrame(MakeRgbaPngImage(viewOf(full, 8, 6)), 10));
        EXPECT_FALSE(writer.AddFrame(MakeRgbaPngImage(viewOf(big, 9, 6)), 10));
    }
    // Neither stream replaced the earlier file.
    EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t> { 'o', 'l', 'd' }));
}

TEST(Png, ApngDelayFractions)
{
    struct Case
    {
        int ms;
        uint16_t num, den;
    };
    // Each case gives ms, then the expected num and den. 65535 ms still fits 16 bits over 1000.
    // 65536 ms needs centiseconds, and 6553.6 rounds to 6554. 10000000 ms becomes 10000 seconds
    // over 1. A negative delay gives 0. 2000000000 ms exceeds 65535 seconds and is clamped.
    const Case cases[] = { { 40, 40, 1000 }, { 65535, 65535, 1000 }, { 65536, 6554, 100 },
        { 10000000, 10000, 1 }, { -5, 0, 1000 }, { 2000000000, 65535, 1 } };
    for (const auto& c : cases) {
        uint16_t num = 0, den = 0;
        ApngDelayFraction(c.ms, num, den);
        EXPECT_EQ(num, c.num) << c.ms;
        EXPECT_EQ(den, c.den) << c.ms;
    }
}

namespace {

CDib patternDib(int w, int h, bool alpha)
{
    CDib dib;
    EXPECT_TRUE(dib.Create(w, h, true));
    const auto pixels = TestPattern(w, h, alpha);
    // This copies width * height values from the start of the buffer, and likewise pixelsOf reads
    // them back. The rows match only while the stride equals the width.
    std::copy(pixels.begin(), pixels.end(), dib.GetPixels());
    return dib;
}

std::vector<uint32_t> pixelsOf(const CDib& dib)
{
    return std::vector<uint32_t>(dib.GetPixels(), dib.GetPixels() + size_t(dib.GetWidth()) * dib.GetHeight());
}

} // namespace

TEST(PngDib, MemoryStreamLengthAndBounds)
{
    const CDib dib = patternDib(20, 10, true);
    // A null buffer of size 0 asks for the length the stream needs.
    const size_t length = dib.SavePngToMemory(nullptr, 0, 32, 0);
    ASSERT_GT(length, 0u);
    std::vector<uint8_t> buffer(length);
    EXPECT_EQ(dib.SavePngToMemory(buffer.data(), buffer.size(), 32, 0), length);
    // A buffer one byte short is refused with 0 instead of being partly filled.
    EXPECT_EQ(dib.SavePngToMemory(buffer.data(), length - 1, 32, 0), 0u);

    CDib back;
    EXPECT_EQ(back.LoadPngFromMemory(buffer.data(), buffer.size(), true), 32);
    EXPECT_EQ(pixelsOf(back), pixelsOf(dib));
    CDib shortRead;
    // A stream one byte short is refused, and so is a null pointer with a nonzero size.
    EXPECT_EQ(shortRead.LoadPngFromMemory(buffer.data(), buffer.size() - 1, true), 0);
    EXPECT_EQ(shortRead.LoadPngFromMemory(nullptr, 10, true), 0);
}

TEST(PngDib, FilesAtAnOffsetAndFailedSavesKeepTheOldFile)
{
    TempDir dir;
    const CDib dib = patternDib(9, 4, true);
    const auto path = (dir / "a.png").string();
    ASSERT_TRUE(dib.SavePng(path, 32, 0));
    auto bytes = ReadBytes(path);
    // Five bytes placed before the PNG make the picture start at offset 5.
    bytes.insert(bytes.begin(), { 1, 2, 3, 4, 5 });
    WriteBytes(dir / "embedded.bin", bytes);
    CDib back;
    EXPECT_EQ(back.LoadPng((dir / "embedded.bin").string(), 5, false), 32);
    EXPECT_EQ(pixelsOf(back), pixelsOf(dib));
    // At offset 4 the signature is misread. An offset past the end of the file fails as well.
    EXPECT_EQ(back.LoadPng((dir / "embedded.bin").string(), 4, false), 0);
    EXPECT_EQ(back.LoadPng((dir / "embedded.bin").string(), 1u << 30, false), 0);
    EXPECT_EQ(back.LoadPng((dir / "missing.png").string(), 0, false), 0);

    const CDib empty;
    EXPECT_FALSE(empty.SavePng(path, 32, 0));
    EXPECT_FALSE(dib.SavePng((dir / "no/such/folder.png").string(), 32, 0));
    CDib again;
    // The file written earlier survives the two failed saves and still loads.
    EXPECT_EQ(again.LoadPng(path, 0, true), 32);
}

TEST(PngDib, TwentyFourBitsWritesTheKeyForTransparentPixels)
{
    CDib dib;
    ASSERT_TRUE(dib.Create(3, 1, true));
    dib.GetPixels()[0] = 0xFF000001;
    dib.GetPixels()[1] = 0xFF000002;
    dib.GetPixels()[2] = 0x00FFFFFF;
    std::vector<uint8_t> buffer(dib.SavePngToMemory(nullptr, 0, 24, 0));
    ASSERT_EQ(dib.SavePngToMemory(buffer.data(), buffer.size(), 24, 0), buffer.size());
    CDib back;
    EXPECT_EQ(back.LoadPngFromMemory(buffer.data(), buffer.size(), true), 24);
    // As in the codec test, colours 1 and 2 are used, so the transparent pixel is written with key
    // 3.
    EXPECT_EQ(pixelsOf(back), (std::vector<uint32_t> { 0xFF000001, 0xFF000002, 0x00000003 }));
}

TEST(PngDib, ApngStreamThroughTheImage)
{
    TempDir dir;
    const auto path = (dir / "a.png").string();
    CDib host;
    const CDib f0 = patternDib(6, 5, true);
    const CDib f1 = patternDib(6, 5, false);
    for (int depth : { 32, 24 }) {
        std::filesystem::remove(path);
        ASSERT_EQ(host.BeginApng(path, 6, 5, 2, 1, depth, 0), 1);
        EXPECT_EQ(host.AddApngFrame(&f0, 40), 1);
        EXPECT_EQ(host.AddApngFrame(&f1, 40), 1);
        // Passing a null frame abandons the stream. EndApng still returns 1 but writes no file.
        EXPECT_EQ(host.AddApngFrame(nullptr, 40), 0); // abandons the stream
        EXPECT_EQ(host.EndApng(true), 1);
        EXPECT_FALSE(std::filesystem::exists(path));
        ASSERT_EQ(host.BeginApng(path, 6, 5, 2, 1, depth, 0), 1);
        EXPECT_EQ(host.AddApngFrame(&f0, 40), 1);
        EXPECT_EQ(host.AddApngFrame(&f1, 40), 1);
        EXPECT_EQ(host.EndApng(true), 1);
        CDib back;
        EXPECT_EQ(back.LoadPng(path, 0, true), depth);
        for (size_t i = 0; i < 30; ++i) {
            const uint32_t p = f0.GetPixels()[i];
            const uint32_t expected
                = depth == 32 ? p : ((p >> 24) == 0 ? back.GetPixels()[i] & 0xFFFFFF : p | 0xFF000000);
            EXPECT_EQ(back.GetPixels()[i], expected) << depth << " pixel " << i;
        }
    }
    {
        CDib abandoned;
        ASSERT_EQ(abandoned.BeginApng((dir / "b.png").string(), 6, 5, 1, 0, 32, 0), 1);
        // The host goes out of scope mid-stream without EndApng, and that leaves no b.png.
        EXPECT_EQ(abandoned.AddApngFrame(&f0, 10), 1);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "b.png"));
}

TEST(PngDib, PaletteDepthsKeepBlackAndTransparency)
{
    const std::array<uint32_t, 8> withBlack
        = { 0xFF000000, 0x00000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF, 0x00FFFFFF, 0xFF00FF00, 0xFF000000 };
    const std::array<uint32_t, 8> withoutBlack
        = { 0xFF800000, 0x00000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF, 0x00FFFFFF, 0xFF00FF00, 0xFF808080 };
    struct Case
    {
        const std::array<uint32_t, 8>* colours;
        int requested;
        int written;
    };
    // The fixed 16 colours plus the transparent slot do not fit in 4 bits: black takes index 16.
    const Case cases[] = { { &withBlack, 2, 8 }, { &withBlack, 4, 8 }, { &withBlack, 8, 8 },
        { &withoutBlack, 2, 4 }, { &withoutBlack, 4, 4 } };
    for (const Case& c : cases) {
        const std::array<uint32_t, 8>& colours = *c.colours;
        CDib dib;
        ASSERT_TRUE(dib.Create(4, 2, true));
        std::copy(colours.begin(), colours.end(), dib.GetPixels());
        std::vector<uint8_t> png(dib.SavePngToMemory(nullptr, 0, c.requested, 0));
        ASSERT_FALSE(png.empty());
        ASSERT_EQ(dib.SavePngToMemory(png.data(), png.size(), c.requested, 0), png.size());
        const auto chunks = chunksOf(png);
        const Chunk* plte = findChunk(chunks, "PLTE");
        ASSERT_NE(plte, nullptr);
        // The palette holds 2^written entries of 3 bytes. Black forces 8 bits even when 2 are
        // requested; without black, a request of 2 is raised to 4.
        EXPECT_EQ(plte->data.size(), 3u << c.written);
        CDib back;
        EXPECT_EQ(back.LoadPngFromMemory(png.data(), png.size(), true), c.written) << c.requested;
        std::string expected = "[";
        for (size_t i = 0; i < 8; ++i) {
            // For transparent pixels the stored colour is not predicted, so only alpha 0 is
            // checked.
            if ((colours[i] >> 24) == 0)
                EXPECT_EQ(back.GetPixels()[i] >> 24, 0u) << c.requested << " pixel " << i;
            else
                EXPECT_EQ(back.GetPixels()[i], colours[i]) << c.requested << " pixel " << i;
            // This builds a Python list literal: None for a transparent pixel, otherwise the
            // 24-bit colour as an integer.
            expected += (colours[i] >> 24) == 0 ? "None," : std::to_string(colours[i] & 0xFFFFFF) + ",";
        }
        if (HavePythonPil()) {
            TempDir dir;
            WriteBytes(dir / "p.png", png);
            // Pillow reads the file as a palette picture with the same pixels.
            const std::string check = "im = Image.open('p.png')\n"
                                      "assert im.mode == 'P', im.mode\n"
                                      "want = "
                + expected
                + "]\n"
                  "for px, w in zip(im.convert('RGBA').getdata(), want):\n"
                  "    r, g, b, a = px\n"
                  "    assert a == 0 if w is None else (a, r << 16 | g << 8 | b) == (255, w), (px, w)\n";
            EXPECT_TRUE(RunPython(check, dir.path())) << c.requested << " bits to " << c.written;
        }
    }
}

TEST(PngDib, PaletteApngFramesShareTheFirstFramesPalette)
{
    TempDir dir;
    const auto path = (dir / "p.png").string();
    CDib f0, f1;
    ASSERT_TRUE(f0.Create(4, 1, true));
    ASSERT_TRUE(f1.Create(4, 1, true));
    const uint32_t first[] = { 0xFFFF0000, 0xFF00FF00, 0x00000000, 0xFF0000FF };
    // 0xFF0000FE and 0xFFFE0000 are not in the first frame's palette. The Python check expects
    // them as its blue and red.
    const uint32_t second[] = { 0xFF0000FE, 0x00FFFFFF, 0xFFFE0000, 0xFF00FF00 };
    std::copy(std::begin(first), std::end(first), f0.GetPixels());
    std::copy(std::begin(second), std::end(second), f1.GetPixels());
    CDib host;
    ASSERT_EQ(host.BeginApng(path, 4, 1, 2, 0, 8, 0), 1);
    ASSERT_EQ(host.AddApngFrame(&f0, 50), 1);
    ASSERT_EQ(host.AddApngFrame(&f1, 50), 1);
    ASSERT_EQ(host.EndApng(true), 1);
    CDib back;
    // LoadPng reads the first frame only: red at pixel 0 and transparency at pixel 2.
    ASSERT_EQ(back.LoadPng(path, 0, true), 8);
    EXPECT_EQ(back.GetPixels()[0], 0xFFFF0000u);
    EXPECT_EQ(back.GetPixels()[2] >> 24, 0u);
    if (HavePythonPil()) {
        // The second frame's colours come from the first frame's palette.
        ASSERT_TRUE(RunPython(R"(
im = Image.open('p.png')
im.seek(1)
px = list(im.convert('RGBA').getdata())
assert px[0] == (0, 0, 255, 255), px
assert px[1][3] == 0, px
assert px[2] == (255, 0, 0, 255), px
)",
            dir.path()));
    }
}

TEST(Png, RefusalsSayTheirKind)
{
    const auto pixels = TestPattern(4, 4, true);
    const auto png = encode(MakeRgbaPngImage(viewOf(pixels, 4, 4)));
    // The header claims width x height, with its CRC made right again.
    const auto sized = [&png](uint32_t width, uint32_t height) {
        auto out = png;
        StoreU32Be(&out[16], width);
        StoreU32Be(&out[20], height);
        StoreU32Be(&out[29], uint32_t(crc32(0, &out[12], 17)));
        return out;
    };
    auto badCrc = png;
    badCrc[20] ^= 0x40;
    struct Case
    {
        const char* what;
        std::vector<uint8_t> data;
        IoFailure kind;
    };
    // A foreign signature gives NotThisFormat. A 16000 x 16000 header gives Damaged, not TooLarge,
    // since the data is too short for that size. 20000 wide or 0x7FFFFFFF tall gives TooLarge.
    const Case cases[] = {
        { "a GIF", { 'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0 }, IoFailure::NotThisFormat },
        { "signature only", { png.begin(), png.begin() + 8 }, IoFailure::Damaged },
        { "cut after the header", { png.begin(), png.begin() + 33 }, IoFailure::Damaged },
        { "cut in the pixels", { png.begin(), png.end() - 13 }, IoFailure::Damaged },
        { "header CRC wrong", badCrc, IoFailure::Damaged },
        { "zero width", sized(0, 4), IoFailure::Damaged },
        { "16000 x 16000 in a few bytes", sized(16000, 16000), IoFailure::Damaged },
        { "wider than any picture", sized(20000, 4), IoFailure::TooLarge },
        { "taller than any picture", sized(4, 0x7FFFFFFF), IoFailure::TooLarge },
    };
    for (const auto& c : cases)
        ExpectRefused(DecodePng, c.data, c.kind, c.what);
    ExpectRefusedByTheSink(DecodePng, png);
}
