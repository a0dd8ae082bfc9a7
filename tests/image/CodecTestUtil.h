#pragma once

// Helpers shared by the picture codec tests: independent writers (Debian's Python
// with PIL, ImageMagick) to make files our readers must read, and byte helpers.

#include "image/codecs/PictureIo.h"
#include "platform/IoResult.h"
#include "testutil/CheckedWrite.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace qn::test {

inline bool HavePythonPil()
{
    static const bool have = std::filesystem::exists("/usr/bin/python3")
        && std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0;
    return have;
}

inline bool HaveImageMagick()
{
    return std::filesystem::exists("/usr/bin/convert");
}

// Runs a Python program (PIL available as PIL.Image); true when it exited with 0.
inline bool RunPython(const std::string& program, const std::filesystem::path& dir)
{
    const auto script = dir / "make.py";
    qn::test::WriteFixture(script, "from PIL import Image\n" + program + "\n");
    const std::string command = "cd '" + dir.string() + "' && /usr/bin/python3 '" + script.string() + "'";
    return std::system(command.c_str()) == 0;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& data)
{
    qn::test::WriteFixture(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

// A picture with a bit of everything: colour ramps, partial alpha and some transparent pixels.
inline std::vector<uint32_t> TestPattern(int width, int height, bool withAlpha)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t a = 255;
            if (withAlpha)
                a = (x + y) % 5 == 0 ? 0 : uint32_t((x * 37 + y * 11) & 0xFF) | 1;
            pixels[size_t(y) * size_t(width) + size_t(x)] = (a << 24)
                | (uint32_t(x * 255 / std::max(width - 1, 1)) << 16)
                | (uint32_t(y * 255 / std::max(height - 1, 1)) << 8) | uint32_t((x ^ y) & 0xFF);
        }
    return pixels;
}

// A sink that counts how often a decoder asked for pixels and refuses every
// picture: a reader must judge a header against its data before it asks.
struct CountingSink : PictureSink
{
    int calls = 0;
    uint32_t* Allocate(int, int) override
    {
        ++calls;
        return nullptr;
    }
};

// Checks that decode refuses data with the kind of failure expected, and words for the user.
template <class Decode>
void ExpectRefused(Decode decode, std::span<const uint8_t> data, IoFailure kind, const std::string& what)
{
    BufferPictureSink sink;
    IoResult result;
    EXPECT_EQ(decode(data, sink, &result), 0) << what;
    EXPECT_EQ(result.failure, kind) << what;
    EXPECT_FALSE(result.reason.empty()) << what;
}

// A readable picture that the sink cannot take is too large to be made.
template <class Decode> void ExpectRefusedByTheSink(Decode decode, std::span<const uint8_t> data)
{
    BufferPictureSink refusing(0);
    IoResult result;
    EXPECT_EQ(decode(data, refusing, &result), 0);
    EXPECT_EQ(result.failure, IoFailure::TooLarge);
}

} // namespace qn::test
