// Every reader against files on disk: the fuzz seeds (small pictures written by
// PIL and ImageMagick) must all be read, and every input that once crashed a reader
// (tests/data/crashers/<format>/) must give its recorded result without harm.

#include "image/CodecTestUtil.h"
#include "image/codecs/Bmp.h"
#include "image/codecs/Gif.h"
#include "image/codecs/Jpeg.h"
#include "image/codecs/Png.h"
#include "image/codecs/Tiff.h"
#include "image/codecs/WebP.h"
#include "testutil/DataFiles.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace qn::test;

namespace {

using Decoder = std::function<int(std::span<const uint8_t>, PictureSink&, IoResult*)>;

const std::map<std::string, Decoder>& decoders()
{
    static const std::map<std::string, Decoder> all = {
        { "bmp", [](auto d, auto& s, IoResult* r) { return DecodeBmp(d, s, r); } },
        { "png", [](auto d, auto& s, IoResult* r) { return DecodePng(d, s, r); } },
        { "gif", [](auto d, auto& s, IoResult* r) { return DecodeGif(d, s, r); } },
        { "jpeg", [](auto d, auto& s, IoResult* r) { return DecodeJpeg(d, s, r); } },
        { "tiff", [](auto d, auto& s, IoResult* r) { return DecodeTiff(d, s, r); } },
        { "webp", [](auto d, auto& s, IoResult* r) { return DecodeWebP(d, s, r); } },
    };
    return all;
}

} // namespace

TEST(PictureFiles, EverySeedIsRead)
{
    const std::filesystem::path root = DataDir() / "fuzz-seeds";
    int read = 0;
    for (const auto& [format, decode] : decoders())
        for (const auto& file : FilesIn(root / format)) {
            BufferPictureSink sink;
            EXPECT_NE(decode(ReadBytes(file), sink, nullptr), 0) << file;
            EXPECT_GT(sink.width, 0) << file;
            ++read;
        }
    EXPECT_GT(read, 0);
}

// Each hostile file with the result its reader must give. Crafted ones are made
// by tests/data/crashers/make_crashers.py; inputs the fuzz targets found are added
// beside them with their own row.
struct Crasher
{
    const char* file; // under crashers/, in the folder named after its reader
    int result;
    IoFailure failure;
};

const Crasher kCrashers[] = {
    { "png/text-chunk-past-end.png", 0, IoFailure::Damaged },
    { "bmp/two-giga-pixels.bmp", 0, IoFailure::TooLarge },
    { "gif/code-size-0.gif", 0, IoFailure::Damaged },
    { "gif/code-size-12.gif", 0, IoFailure::Damaged },
    { "gif/fuzz-short-data-large-picture.gif", 0, IoFailure::Damaged }, // 194 bytes of data for 1028 x 1028
    { "tiff/strips-outside.tif", 0, IoFailure::Damaged },
    { "webp/fuzz-image-chunk-cut-short.webp", 0, IoFailure::Damaged }, // 43 bytes, 12033 x 329 pixels
    // Past the limit of a picture held whole, which their libraries would hold whatever is kept.
    { "jpeg/arithmetic-progressive-16384.jpg", 0, IoFailure::TooLarge },
    { "webp/lossless-flat-16383.webp", 0, IoFailure::TooLarge },
    { "webp/bare-lossless-flat-16384.webp", 0, IoFailure::TooLarge },
    // 64 KB of coded data cannot code the blocks of three components of 5792 x 5792 pixels.
    { "jpeg/huffman-progressive-5792.jpg", 0, IoFailure::Damaged },
};

TEST(PictureFiles, FormerCrashersGiveTheirResult)
{
    std::vector<std::string> listed, folders;
    for (const auto& c : kCrashers) {
        const auto path = CrashersDir() / c.file;
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
        BufferPictureSink sink(int64_t(1) << 22);
        const std::string format = path.parent_path().filename().string();
        IoResult result;
        EXPECT_EQ(decoders().at(format)(ReadBytes(path), sink, &result), c.result) << c.file;
        EXPECT_EQ(int(result.failure), int(c.failure)) << c.file << ": " << result.reason;
        listed.push_back(c.file);
    }
    for (const auto& [format, decode] : decoders())
        folders.push_back(format);
    EXPECT_EQ(UnlistedCrashers(folders, listed), std::vector<std::string> {});
}
