/*
 * Checks the JPEG codec by encoding synthetic gradients with EncodeJpeg, decoding them with
 * DecodeJpeg into a BufferPictureSink and comparing pixels within a per-channel tolerance, since
 * JPEG is lossy. Further cases read files written by Python's PIL (skipped when it is absent),
 * join ICC profile pieces, decode CMYK with and without a profile, and check the failure kind of
 * each refusal and the header-only size reader. DecodeJpeg returns 24 on success and 0 on refusal.
 * The helpers smooth and channelDistance feed every round-trip test.
 */
#include "image/CodecTestUtil.h"
#include "image/ColorProfileTestUtil.h"
#include "image/Dib.h"
#include "image/codecs/ColorProfile.h"
#include "image/codecs/Jpeg.h"
#include "testutil/TempDir.h"

#include <gtest/gtest.h>

using namespace qn::test;

namespace {

// Largest absolute difference over the three low bytes only; alpha is never compared because s
// stops at 16. For example, 0xFF502880 against 0xFF542881 gives 4.
int channelDistance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int s = 0; s < 24; s += 8)
        d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
    return d;
}

std::vector<uint8_t> smooth(
    int w, int h, bool colour, int quality = 95, const RECT* clip = nullptr, int dpi = 0)
{
    // Opaque gradient: red grows by 4 per column, green by 4 per row, blue stays 0x80. At (20, 10)
    // that is 0xFF502880. Widths up to 64 keep x * 4 within a byte.
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[size_t(y) * size_t(w) + size_t(x)]
                = 0xFF000000 | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x80;
    std::vector<uint8_t> out;
    // A failed encode is flagged here but still returns the empty buffer, so callers then fail on
    // decoding.
    EXPECT_TRUE(EncodeJpeg({ px.data(), w, h, w }, clip, colour, quality, dpi, out));
    return out;
}

// Writes the PIL program's CMYK JPEG (one pure cyan pixel row) and returns its bytes.
std::vector<uint8_t> pilCmykJpeg(const TempDir& dir, const std::vector<uint8_t>& profile)
{
    // An empty profile writes an empty file, which the script reads as empty bytes and so attaches
    // no icc_profile.
    WriteBytes(dir / "profile.icc", profile);
    // The whole 16 x 8 image is filled with the same CMYK sample, so any decoded pixel can be
    // checked.
    EXPECT_TRUE(RunPython(R"(
import os
icc = open('profile.icc', 'rb').read()
im = Image.new('CMYK', (16, 8), (255, 0, 0, 0))
kw = {'quality': 100}
if icc:
    kw['icc_profile'] = icc
im.save('cmyk.jpg', **kw)
)",
        dir.path()));
    return ReadBytes(dir / "cmyk.jpg");
}

} // namespace

TEST(Jpeg, ColourAndGreyRoundTrips)
{
    const auto colour = smooth(40, 30, true);
    BufferPictureSink sink;
    ASSERT_EQ(DecodeJpeg(colour, sink), 24);
    ASSERT_EQ(sink.width, 40);
    // Within 6 per channel of the value smooth put at (20, 10), and the alpha comes back exactly
    // opaque.
    EXPECT_LE(channelDistance(sink.At(20, 10), 0xFF502880), 6);
    EXPECT_EQ(sink.At(20, 10) >> 24, 0xFFu);

    const uint32_t red = 0xFFFF0000;
    std::vector<uint8_t> grey;
    // With colour false the writer stores grey, so pure red decodes with its luma in all three
    // channels.
    ASSERT_TRUE(EncodeJpeg({ &red, 1, 1, 1 }, nullptr, false, 100, 0, grey));
    BufferPictureSink g;
    ASSERT_EQ(DecodeJpeg(grey, g), 24);
    EXPECT_LE(channelDistance(g.pixels[0], 0xFF4C4C4C), 1); // 76 in every channel
}

TEST(Jpeg, ClipAndDensity)
{
    const RECT clip { 0, 0, 20, 30 };
    // The clip keeps the left half; the frame stays 40 wide and pixels outside the clip come back
    // black.
    const auto clipped = smooth(40, 30, true, 95, &clip, 300);
    BufferPictureSink sink;
    ASSERT_EQ(DecodeJpeg(clipped, sink), 24);
    EXPECT_LE(channelDistance(sink.At(35, 15), 0xFF000000), 6);
    // JFIF APP0: units 1 (dots per inch), 300 x 300.
    ASSERT_GT(clipped.size(), 18u);
    // Offset 13 follows SOI (2), the APP0 marker (2), its length (2), the JFIF identifier (5) and
    // the version (2); the X density is the big-endian pair at 14 and 15.
    EXPECT_EQ(clipped[13], 1);
    EXPECT_EQ((clipped[14] << 8) | clipped[15], 300);
}

TEST(Jpeg, CutOrDamagedFilesAreRefused)
{
    const auto file = smooth(64, 64, true, 80);
    // Cuts at nothing, at SOI alone, inside the headers, mid-scan and just before the end marker
    // must all return 0.
    for (size_t cut : { size_t(0), size_t(2), size_t(100), file.size() / 2, file.size() - 3 }) {
        BufferPictureSink sink;
        EXPECT_EQ(DecodeJpeg(std::span(file.data(), cut), sink), 0) << cut;
    }
    std::vector<uint8_t> empty;
    BufferPictureSink sink;
    // A zero-sized image with no pixels is refused by the encoder.
    EXPECT_FALSE(EncodeJpeg({ nullptr, 0, 0, 0 }, nullptr, true, 80, 0, empty));
}

TEST(Jpeg, IccPiecesJoinInSequenceOrder)
{
    auto piece = [](int seq, int count, std::vector<uint8_t> body) {
        // Each piece is the 12-byte ICC_PROFILE signature with its NUL, a sequence byte, a count
        // byte, then that piece's bytes.
        std::vector<uint8_t> p
            = { 'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, uint8_t(seq), uint8_t(count) };
        p.insert(p.end(), body.begin(), body.end());
        return p;
    };
    const auto a = piece(1, 3, { 1, 2 }), b = piece(2, 3, { 3 }), c = piece(3, 3, { 4, 5 });
    using Pieces = std::vector<std::span<const uint8_t>>;
    // Pieces given out of order are sorted by sequence number before their bodies are joined.
    EXPECT_EQ(JoinIccPieces(Pieces { c, a, b }), (std::vector<uint8_t> { 1, 2, 3, 4, 5 }));
    const auto other = piece(2, 4, { 9 });
    const auto zero = piece(0, 3, { 9 });
    // Refused: a missing piece, a repeated sequence number, a count that disagrees with the
    // others, sequence 0, and no pieces at all.
    EXPECT_FALSE(JoinIccPieces(Pieces { a, b }));
    EXPECT_FALSE(JoinIccPieces(Pieces { a, b, b, c }));
    EXPECT_FALSE(JoinIccPieces(Pieces { a, other, c }));
    EXPECT_FALSE(JoinIccPieces(Pieces { a, zero, c }));
    EXPECT_FALSE(JoinIccPieces(Pieces {}));
}

TEST(Jpeg, CmykFilesLoad)
{
    if (!HavePythonPil())
        GTEST_SKIP() << "no /usr/bin/python3 with PIL";
    TempDir dir;
    struct Case
    {
        const char* what;
        std::vector<uint8_t> profile;
        uint32_t expected;
    };
    // Pure cyan through the plain formula comes out as zero red and full green and blue. The
    // swapped CMYK profile visibly changes that result, and an RGB profile is not applied to CMYK
    // samples.
    const Case cases[] = {
        { "no profile: the formula", {}, 0xFF00FFFF },
        { "CMYK profile", SwappedCmykProfile(), 0xFFFFFF00 },
        { "RGB profile does not fit CMYK samples", SrgbProfile(), 0xFF00FFFF },
    };
    for (const auto& c : cases) {
        const auto file = pilCmykJpeg(dir, c.profile);
        BufferPictureSink sink;
        ASSERT_EQ(DecodeJpeg(file, sink), 24) << c.what;
        // A wide tolerance of 12, since PIL's CMYK encoding at quality 100 is still lossy.
        EXPECT_LE(channelDistance(sink.At(3, 3), c.expected), 12)
            << c.what << std::hex << " " << sink.At(3, 3);
        EXPECT_EQ(sink.At(3, 3) >> 24, 0xFFu);
    }
}

TEST(Jpeg, FilesFromPilReadCorrectly)
{
    if (!HavePythonPil())
        GTEST_SKIP() << "no /usr/bin/python3 with PIL";
    TempDir dir;
    ASSERT_TRUE(RunPython(R"(
Image.new('L', (9, 7), 200).save('grey.jpg', quality=100)
Image.new('RGB', (33, 17), (10, 100, 250)).save('prog.jpg', quality=100, progressive=True)
Image.new('RGB', (33, 17), (10, 100, 250)).save('sub.jpg', quality=100, subsampling=2)
)",
        dir.path()));
    struct Case
    {
        const char* file;
        int width;
        uint32_t colour;
    };
    // Widths of 9 and 33 are not multiples of the block size, so the last column checks the
    // partial blocks of the grey, progressive and subsampled files.
    for (const Case& c : { Case { "grey.jpg", 9, 0xFFC8C8C8 }, Case { "prog.jpg", 33, 0xFF0A64FA },
             Case { "sub.jpg", 33, 0xFF0A64FA } }) {
        BufferPictureSink sink;
        ASSERT_EQ(DecodeJpeg(ReadBytes(dir / c.file), sink), 24) << c.file;
        EXPECT_EQ(sink.width, c.width);
        EXPECT_LE(channelDistance(sink.At(c.width - 1, 5), c.colour), 3) << c.file;
    }
}

TEST(JpegDib, SaveThroughTheImageAndDefaultProfile)
{
    TempDir dir;
    CDib dib;
    ASSERT_TRUE(dib.Create(8, 8, true));
    // JPEG has no alpha channel, so the transparent fill must decode as opaque red.
    dib.Fill(0x00FF0000); // transparent red: the colour is written, alpha dropped
    const auto path = (dir / "a.jpg").string();
    ASSERT_TRUE(dib.SaveJpeg(path, true, 90, 0));
    BufferPictureSink sink;
    ASSERT_EQ(DecodeJpeg(ReadBytes(path), sink), 24);
    EXPECT_LE(channelDistance(sink.pixels[0], 0xFFFF0000), 4);
    const CDib empty;
    // Saving an image that was never created fails without leaving a file behind.
    EXPECT_FALSE(empty.SaveJpeg((dir / "e.jpg").string(), true, 90, 0));
    EXPECT_FALSE(std::filesystem::exists(dir / "e.jpg"));

    const auto profile = SrgbProfile();
    // A valid sRGB profile is accepted and stored in the global; freeing it sets the global back
    // to nullptr, and three junk bytes are refused.
    EXPECT_TRUE(CDib::SetDefaultIccProfile(profile.data(), profile.size()));
    EXPECT_NE(g_defaultIccProfile, nullptr);
    CDib::FreeDefaultIccProfile();
    EXPECT_EQ(g_defaultIccProfile, nullptr);
    const uint8_t junk[] = { 1, 2, 3 };
    EXPECT_FALSE(CDib::SetDefaultIccProfile(junk, sizeof junk));
}

TEST(Jpeg, RefusalsSayTheirKind)
{
    const auto file = smooth(16, 16, true, 80);
    size_t sof = 2;
    // Scans from just past SOI for the baseline frame marker FF C0.
    while (sof + 9 < file.size() && !(file[sof] == 0xFF && file[sof + 1] == 0xC0))
        ++sof;
    ASSERT_LT(sof + 9, file.size());
    // Frame header: length, precision, height, width.
    const auto changed = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        auto out = file;
        std::copy(bytes.begin(), bytes.end(), out.begin() + long(sof + at));
        return out;
    };
    struct Case
    {
        const char* what;
        std::vector<uint8_t> data;
        IoFailure kind;
    };
    // Width 0x4E20 is 20000 columns, which the decoder refuses as too large rather than as
    // damaged.
    const Case cases[] = {
        { "a PNG", { 0x89, 'P', 'N', 'G', 13, 10, 26, 10 }, IoFailure::NotThisFormat },
        { "cut short", { file.begin(), file.begin() + 100 }, IoFailure::Damaged },
        { "12-bit samples", changed(4, { 12 }), IoFailure::Unsupported },
        { "no rows", changed(5, { 0, 0 }), IoFailure::Damaged },
        { "wider than any picture", changed(7, { 0x4E, 0x20 }), IoFailure::TooLarge },
    };
    for (const auto& c : cases)
        ExpectRefused(DecodeJpeg, c.data, c.kind, c.what);
    ExpectRefusedByTheSink(DecodeJpeg, file);
}

TEST(Jpeg, SizeComesFromTheHeaderAlone)
{
    TempDir dir;
    const auto file = smooth(40, 30, true, 80);
    WriteBytes(dir / "whole.jpg", file);
    // Cut a few bytes past the start of scan: the header holds all it takes.
    size_t scan = 2;
    while (scan + 1 < file.size() && !(file[scan] == 0xFF && file[scan + 1] == 0xDA))
        ++scan;
    ASSERT_LT(scan + 20, file.size());
    WriteBytes(dir / "cut.jpg", { file.begin(), file.begin() + long(scan + 20) });
    WriteBytes(dir / "png.jpg", { 0x89, 'P', 'N', 'G', 13, 10, 26, 10 });
    WriteBytes(dir / "header-cut.jpg", { file.begin(), file.begin() + 40 });
    struct Case
    {
        const char* file;
        bool read;
        int width, height;
        IoFailure failure;
    };
    // On any failure both sizes are reset to 0 from the -1 set before the call, and success
    // reports IoFailure::None.
    const Case cases[] = {
        { "whole.jpg", true, 40, 30, IoFailure::None },
        { "cut.jpg", true, 40, 30, IoFailure::None },
        { "png.jpg", false, 0, 0, IoFailure::NotThisFormat },
        { "header-cut.jpg", false, 0, 0, IoFailure::Damaged },
        { "missing.jpg", false, 0, 0, IoFailure::CannotRead },
    };
    for (const auto& c : cases) {
        int width = -1, height = -1;
        IoResult result;
        EXPECT_EQ(ReadJpegSize((dir / c.file).string(), &width, &height, &result), c.read) << c.file;
        EXPECT_EQ(width, c.width) << c.file;
        EXPECT_EQ(height, c.height) << c.file;
        EXPECT_EQ(result.failure, c.failure) << c.file;
    }
}

TEST(Jpeg, RgbToGrayUsesTheWritersGrey)
{
    // Red, green, blue, white, and a mix whose weighted sum lies just below 100.
    std::vector<uint8_t> rgb = { 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 100, 100, 99 };
    // Converts five pixels of one row in place, writing the same grey into all three bytes of each
    // pixel.
    ASSERT_TRUE(RgbToGray(rgb.data(), 5, 1));
    // Weights give 76, 149 and 29 for the primaries; 100, 100, 99 falls just short of 100 and
    // truncates to 99.
    const std::vector<uint8_t> grey = { 76, 76, 76, 149, 149, 149, 29, 29, 29, 255, 255, 255, 99, 99, 99 };
    EXPECT_EQ(rgb, grey);

    // The grey JPEG writer gives the same values.
    const uint32_t green = 0xFF00FF00;
    std::vector<uint8_t> file;
    ASSERT_TRUE(EncodeJpeg({ &green, 1, 1, 1 }, nullptr, false, 100, 0, file));
    BufferPictureSink sink;
    ASSERT_EQ(DecodeJpeg(file, sink), 24);
    EXPECT_LE(channelDistance(sink.pixels[0], 0xFF959595), 1);

    EXPECT_FALSE(RgbToGray(nullptr, 1, 1));
    // A null buffer is refused, while an empty image succeeds with nothing to do.
    EXPECT_TRUE(RgbToGray(rgb.data(), 0, 0));
}
