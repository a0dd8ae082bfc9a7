/*
 * Checks that when a codec's shared library cannot be opened, or opens without a function it
 * needs, each JPEG, WebP and TIFF read or write fails through its IoResult with a failure kind and
 * a reason naming the library file. Every call runs through one helper that stores its outcome in
 * a Case list, and a single loop judges them all afterwards. A small CMYK TIFF written with
 * libtiff directly gives the TIFF reader a picture whose embedded profile needs Little CMS. The
 * test then checks that no output file was made, that installing a default profile fails, and that
 * a TIFF without a profile still decodes.
 */
#include "image/CodecTestUtil.h"
#include "image/ColorProfileTestUtil.h"
#include "image/Dib.h"
#include "image/codecs/CodecLibraries.h"
#include "image/codecs/Jpeg.h"
#include "image/codecs/Tiff.h"
#include "image/codecs/WebP.h"
#include "testutil/TempDir.h"

#include <gtest/gtest.h>

using namespace qn::test;

namespace {

// A 2x1 CMYK TIFF, with an ICC profile or without, written with libtiff itself
// (linked into this test, not opened through our loader).
std::vector<uint8_t> cmykTiff(const TempDir& dir, bool withProfile)
{
    // Each variant gets its own file name, so the profiled and plain files never overwrite each
    // other in the shared directory.
    const auto path = (dir / (withProfile ? "profiled.tif" : "plain.tif")).string();
    // The profile is built in both cases but written into the file only when withProfile is set.
    const auto profile = SwappedCmykProfile();
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void; on failure an empty vector is handed to the caller instead.
    EXPECT_NE(tif, nullptr);
    if (!tif)
        return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 2u);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1u);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    // Separated photometric interpretation with four 8-bit samples is how TIFF marks CMYK pixels.
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // One row per strip matches the single scanline written below.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1u);
    // The embedded ICC profile is what makes the reader need the colour management library.
    if (withProfile)
        TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.data());
    // Two pixels of four bytes each in C, M, Y, K order: the first is full cyan, the second full
    // magenta.
    uint8_t row[8] = { 255, 0, 0, 0, 0, 255, 0, 0 };
    // Writes row 0 of sample plane 0; libtiff returns 1 on success.
    EXPECT_EQ(TIFFWriteScanline(tif, row, 0, 0), 1);
    // The file is only complete after TIFFClose, so it has to be closed before its bytes are read
    // back.
    TIFFClose(tif);
    return ReadBytes(path);
}

} // namespace

// Libraries that cannot be opened, or lack a function, refuse their pictures with
// the reason instead of calling a null function. Every library is named before
// its first use in this process: the test runs alone in its program.
TEST(CodecLibraries, AMissingLibraryRefusesItsPicturesWithTheReason)
{
    SetCodecLibraryFileForTests(CodecLibraryId::Libjpeg, "libqn-missing-jpeg.so.0");
    SetCodecLibraryFileForTests(CodecLibraryId::Libwebp, "libqn-missing-webp.so.0");
    // A real library without Little CMS's functions.
    SetCodecLibraryFileForTests(CodecLibraryId::Lcms2, "libz.so.1");

    TempDir dir;
    CDib dib;
    // A 4x4 memory-only image filled opaque for the write cases below.
    ASSERT_TRUE(dib.Create(4, 4, true));
    dib.Fill(0xFF00FF00);
    BufferPictureSink sink;
    // Only a JPEG start-of-image marker and the start of an APP0 segment: enough to be taken for
    // JPEG, so the refusal comes from the library load rather than from the data.
    const std::vector<uint8_t> jpegStart = { 0xFF, 0xD8, 0xFF, 0xE0, 0, 16 };
    // A RIFF header whose form type is WEBP; the size field 4 covers just that tag.
    const std::vector<uint8_t> webpStart = { 'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P' };

    struct Case
    {
        const char* what;
        IoResult result;
        IoFailure kind;
        const char* reasonStart;
    };
    std::vector<Case> cases;
    // Gives each call a fresh IoResult and records it with the failure kind and reason prefix it
    // must show.
    const auto add = [&](const char* what, IoFailure kind, const char* reasonStart, auto run) {
        IoResult result;
        run(&result);
        cases.push_back({ what, result, kind, reasonStart });
    };
    // Reads are expected to report Unsupported, while the writes below report CannotWrite.
    add("JPEG read", IoFailure::Unsupported,
        "the JPEG library (libqn-missing-jpeg.so.0) could not be loaded: ", [&](IoResult* r) {
            EXPECT_EQ(DecodeJpeg(jpegStart, sink, r), 0);
        });
    add("JPEG write", IoFailure::CannotWrite,
        "the JPEG library (libqn-missing-jpeg.so.0) could not be loaded: ", [&](IoResult* r) {
            EXPECT_FALSE(dib.SaveJpeg((dir / "a.jpg").string(), true, 90, 0, r));
        });
    add("WebP read", IoFailure::Unsupported,
        "the WebP library (libqn-missing-webp.so.0) could not be loaded: ", [&](IoResult* r) {
            EXPECT_EQ(DecodeWebP(webpStart, sink, r), 0);
        });
    add("WebP write", IoFailure::CannotWrite,
        "the WebP library (libqn-missing-webp.so.0) could not be loaded: ", [&](IoResult* r) {
            EXPECT_FALSE(dib.SaveWebP((dir / "a.webp").string(), 100, r));
        });
    add("WebP animation", IoFailure::CannotWrite,
        "the WebP library (libqn-missing-webp.so.0) could not be loaded: ", [&](IoResult* r) {
            CDib host;
            // Beginning and adding a frame already fail, yet ending the animation must still put
            // the reason into r.
            EXPECT_FALSE(host.BeginAnimatedWebP(4, 4, 0));
            EXPECT_FALSE(host.AddAnimatedWebPFrame(&dib, 100, 100));
            EXPECT_FALSE(host.EndAnimatedWebP((dir / "a.webp").string(), r));
        });
    // libtiff itself is linked here; only the profile in this file makes the reader reach for the
    // colour management library.
    add("TIFF with a profile", IoFailure::Unsupported,
        "the colour management library (libz.so.1) could not be loaded: ", [&](IoResult* r) {
            EXPECT_EQ(DecodeTiff(cmykTiff(dir, true), sink, r), 0);
        });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result.failure, c.kind);
        // rfind starting at position 0 can only match at the very start, so it returns 0 exactly
        // when the reason begins with reasonStart.
        EXPECT_EQ(c.result.reason.rfind(c.reasonStart, 0), 0u) << c.result.reason;
        // The reason must be strictly longer than the prefix, so some text follows the colon.
        EXPECT_GT(c.result.reason.size(), std::string(c.reasonStart).size()) << "dlerror's words follow";
    }
    // Lcms2() exposes the loader's state; its failure text names cmsOpenProfileFromMem, the
    // function libz.so.1 lacks.
    EXPECT_NE(Lcms2().failure.find("cmsOpenProfileFromMem"), std::string::npos) << Lcms2().failure;
    // Failed writes leave no file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "a.jpg"));
    EXPECT_FALSE(std::filesystem::exists(dir / "a.webp"));

    const auto profile = SrgbProfile();
    // Installing a default profile also needs Little CMS, so it returns false.
    EXPECT_FALSE(CDib::SetDefaultIccProfile(profile.data(), profile.size()));
    // A library that does load serves as before.
    BufferPictureSink plain;
    EXPECT_EQ(DecodeTiff(cmykTiff(dir, false), plain), 32); // the file's depth: 4 x 8-bit CMYK
    // The 2x1 picture keeps its width.
    EXPECT_EQ(plain.width, 2);
}
