/*
 * Tests the WebP codec: EncodeWebP turns a pixel buffer into a stream, DecodeWebP hands a stream
 * to a sink and returns 32 for pixels with alpha, 24 for opaque ones and 0 when it refuses. CDib
 * wraps both for files, and builds animations by a Begin, one Add per frame, then End. Streams
 * that are cut short or are not WebP must be refused with the kind of failure, before the sink is
 * asked for any memory.
 */
#include "image/CodecTestUtil.h"
#include "image/Dib.h"
#include "image/codecs/WebP.h"
#include "testutil/TempDir.h"

#include <gtest/gtest.h>
#include <webp/demux.h>

using namespace qn::test;

TEST(WebP, LosslessAndLossyRoundTrips)
{
    // The pattern has alpha here, and the loop below compares only pixels whose alpha byte is
    // nonzero; fully transparent ones are skipped.
    const auto pixels = TestPattern(17, 9, true);
    std::vector<uint8_t> lossless;
    // The stride equals the width, 17 pixels, so rows are packed with no padding.
    ASSERT_TRUE(EncodeWebP({ pixels.data(), 17, 9, 17 }, 100, lossless));
    BufferPictureSink sink;
    ASSERT_EQ(DecodeWebP(lossless, sink), 32);
    for (size_t i = 0; i < pixels.size(); ++i)
        if (pixels[i] >> 24) {
            EXPECT_EQ(sink.pixels[i], pixels[i]) << i;
        }

    const auto opaque = TestPattern(17, 9, false);
    std::vector<uint8_t> lossy;
    ASSERT_TRUE(EncodeWebP({ opaque.data(), 17, 9, 17 }, 80, lossy));
    // Bytes 12 to 15 are the first chunk's tag after the 12-byte RIFF header; "VP8 " marks a lossy
    // stream, not "VP8L".
    EXPECT_EQ(std::string(lossy.begin() + 12, lossy.begin() + 16), "VP8 ");
    BufferPictureSink l;
    ASSERT_EQ(DecodeWebP(lossy, l), 24);
    for (uint32_t p : l.pixels)
        EXPECT_EQ(p >> 24, 0xFFu);
    // Cuts at 0 bytes, at 11 (short of the 12-byte RIFF header) and at half the stream must each
    // return 0.
    for (size_t cut : { size_t(0), size_t(11), lossy.size() / 2 }) {
        BufferPictureSink s;
        EXPECT_EQ(DecodeWebP(std::span(lossy.data(), cut), s), 0) << cut;
    }
}

TEST(WebP, StreamWithoutItsImageDataAllocatesNothing)
{
    const auto pixels = TestPattern(300, 200, false);
    std::vector<uint8_t> lossy;
    ASSERT_TRUE(EncodeWebP({ pixels.data(), 300, 200, 300 }, 80, lossy));
    // Dropping the last 40 bytes keeps the headers but loses image data, so the refusal must come
    // before any sink call.
    lossy.erase(lossy.end() - 40, lossy.end());
    CountingSink sink;
    EXPECT_EQ(DecodeWebP(lossy, sink), 0);
    EXPECT_EQ(sink.calls, 0);
}

TEST(WebPDib, AnimationStream)
{
    TempDir dir;
    CDib host, frame;
    ASSERT_TRUE(frame.Create(8, 8, true));
    frame.Fill(0xFF336699);
    ASSERT_TRUE(host.BeginAnimatedWebP(8, 8, 0));
    for (int i = 0; i < 3; ++i) {
        // Multiplying gives 0x402010, 0x804020 and 0xC06030, a distinct colour per frame that
        // stays within 24 bits.
        frame.Fill(0xFF000000 | uint32_t(0x402010 * (i + 1)));
        EXPECT_TRUE(host.AddAnimatedWebPFrame(&frame, i == 0 ? 100 : 75, 100));
    }
    // A null frame is refused.
    EXPECT_FALSE(host.AddAnimatedWebPFrame(nullptr, 100, 100));
    const auto path = (dir / "anim.webp").string();
    ASSERT_TRUE(host.EndAnimatedWebP(path));
    const auto bytes = ReadBytes(path);
    WebPData data { bytes.data(), bytes.size() };
    WebPDemuxer* demux = WebPDemux(&data);
    ASSERT_NE(demux, nullptr);
    EXPECT_EQ(WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT), 3u);
    WebPIterator it;
    // The demuxer numbers frames from 1, so 3 is the last one.
    ASSERT_TRUE(WebPDemuxGetFrame(demux, 3, &it));
    EXPECT_EQ(it.duration, 100); // ends at time stamp 300, where the end marker is
    WebPDemuxReleaseIterator(&it);
    WebPDemuxDelete(demux);
    CDib still;
    IoResult result;
    EXPECT_EQ(still.LoadWebP(path, true, &result), 0); // animations are not read as stills
    EXPECT_EQ(result.failure, IoFailure::Unsupported);

    EXPECT_FALSE(host.EndAnimatedWebP(path)); // no stream open
    ASSERT_TRUE(host.BeginAnimatedWebP(8, 8, 0));
    EXPECT_TRUE(host.AddAnimatedWebPFrame(&frame, 100, 10));
    EXPECT_FALSE(host.EndAnimatedWebP("")); // discarded
}

TEST(WebPDib, SaveAndLoad)
{
    TempDir dir;
    CDib dib;
    ASSERT_TRUE(dib.Create(6, 6, false));
    dib.Fill(0x80FF0000);
    const auto path = (dir / "a.webp").string();
    ASSERT_TRUE(dib.SaveWebP(path, 100));
    CDib back;
    EXPECT_EQ(back.LoadWebP(path, true), 32);
    // Pixel 35 is the last of the 6 by 6, and its half alpha must survive exactly.
    EXPECT_EQ(back.GetPixels()[35], 0x80FF0000u);
    const CDib empty;
    // A CDib that was never created has nothing to save, and the failure must leave no file
    // behind.
    EXPECT_FALSE(empty.SaveWebP((dir / "e.webp").string(), 100));
    EXPECT_FALSE(std::filesystem::exists(dir / "e.webp"));
}

TEST(WebP, RefusalsSayTheirKind)
{
    const auto pixels = TestPattern(8, 8, false);
    std::vector<uint8_t> file;
    ASSERT_TRUE(EncodeWebP({ pixels.data(), 8, 8, 8 }, 80, file));
    struct Case
    {
        const char* what;
        std::vector<uint8_t> data;
        IoFailure kind;
    };
    const std::string wave = "RIFF\x04\0\0\0WAVEfmt ";
    const Case cases[] = {
        { "a WAVE file", { wave.begin(), wave.end() }, IoFailure::NotThisFormat },
        { "cut short", { file.begin(), file.begin() + long(file.size() / 2) }, IoFailure::Damaged },
        { "header only", { file.begin(), file.begin() + 12 }, IoFailure::Damaged },
    };
    for (const auto& c : cases)
        ExpectRefused(DecodeWebP, c.data, c.kind, c.what);
    ExpectRefusedByTheSink(DecodeWebP, file);
    TempDir dir;
    IoResult result;
    CDib dib;
    // A missing file is CannotRead, not one of the format failures.
    EXPECT_EQ(dib.LoadWebP((dir / "missing.webp").string(), true, &result), 0);
    EXPECT_EQ(result.failure, IoFailure::CannotRead);
}
