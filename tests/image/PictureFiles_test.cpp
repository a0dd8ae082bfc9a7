// Every reader against files on disk: the fuzz seeds (small pictures written by
// PIL and ImageMagick) must all be read, and every input that once crashed a reader
// (tests/data/crashers/<format>/) must now be refused or read without harm.

#include "image/CodecTestUtil.h"
#include "image/codecs/Bmp.h"
#include "image/codecs/Gif.h"
#include "image/codecs/Jpeg.h"
#include "image/codecs/Png.h"
#include "image/codecs/Tiff.h"
#include "image/codecs/WebP.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace qn::test;

namespace {

using Decoder = std::function<int(std::span<const uint8_t>, PictureSink&)>;

const std::map<std::string, Decoder>& decoders()
{
    static const std::map<std::string, Decoder> all = {
        { "bmp", [](auto d, auto& s) { return DecodeBmp(d, s); } },
        { "png", [](auto d, auto& s) { return DecodePng(d, s); } },
        { "gif", [](auto d, auto& s) { return DecodeGif(d, s); } },
        { "jpeg", [](auto d, auto& s) { return DecodeJpeg(d, s); } },
        { "tiff", [](auto d, auto& s) { return DecodeTiff(d, s); } },
        { "webp", [](auto d, auto& s) { return DecodeWebP(d, s); } },
    };
    return all;
}

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& dir)
{
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(dir))
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.is_regular_file())
                files.push_back(e.path());
    return files;
}

} // namespace

TEST(PictureFiles, EverySeedIsRead)
{
    const std::filesystem::path root = std::filesystem::path(QN_TEST_DATA_DIR) / "fuzz-seeds";
    int read = 0;
    for (const auto& [format, decode] : decoders())
        for (const auto& file : filesIn(root / format)) {
            BufferPictureSink sink;
            EXPECT_NE(decode(ReadBytes(file), sink), 0) << file;
            EXPECT_GT(sink.width, 0) << file;
            ++read;
        }
    EXPECT_GT(read, 0);
}

TEST(PictureFiles, FormerCrashersAreHarmless)
{
    const std::filesystem::path root = std::filesystem::path(QN_TEST_DATA_DIR) / "crashers";
    for (const auto& [format, decode] : decoders())
        for (const auto& file : filesIn(root / format)) {
            BufferPictureSink sink(int64_t(1) << 22);
            decode(ReadBytes(file), sink);
            SUCCEED() << file;
        }
}
