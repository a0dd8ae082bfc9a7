#pragma once

// What the effect benchmarks share: a document of a 32 x 32 current image
// with 255 more 32 x 32 images selected in the strip, and ImageMagick's
// convert timed over the same 256 images written as PNG files.

#include "bench/CommandTime.h"
// The in-memory document the session tests use.
#include "tests/effects/FakeEffectTarget.h"

#include <filesystem>
#include <numeric>
#include <string>
#include <unistd.h>

namespace effects_bench {

namespace fs = std::filesystem;

constexpr int kImages = 256;
constexpr int kSide = 32;

struct Document
{
    Document()
    {
        target.Make(kImages, kSide, kSide, 0);
        target.selected.resize(kImages - 1);
        std::iota(target.selected.begin(), target.selected.end(), 1);
    }
    qn::test::FakeEffectTarget target;
};

// The document's images as PNG files in a temporary folder, for ImageMagick;
// Files() is empty when convert is missing or a file cannot be written.
class ImageMagickInput
{
public:
    ImageMagickInput()
        : m_folder(fs::temp_directory_path() / ("qn-effects-bench-" + std::to_string(::getpid())))
    {
        if (!fs::exists("/usr/bin/convert"))
            return;
        fs::create_directories(m_folder);
        Document document;
        std::string files;
        for (int i = 0; i < kImages; ++i) {
            std::string name = "image";
            name += std::to_string(i);
            const fs::path file = m_folder / (name + ".png");
            const CPaintDib& image = i == 0 ? document.target.canvas.image : document.target.images[size_t(i)];
            if (!image.SavePng(file.string(), 32, 0))
                return;
            files += " " + file.string();
        }
        m_files = files;
    }
    ~ImageMagickInput()
    {
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }
    ImageMagickInput(const ImageMagickInput&) = delete;
    ImageMagickInput& operator=(const ImageMagickInput&) = delete;

    // convert's time to read the images, run operation on each and write nothing; -1 without convert.
    double Milliseconds(const std::string& operation) const
    {
        return m_files.empty()
            ? -1
            : qn::bench::BestOfThree("/usr/bin/convert" + m_files + " " + operation + " null:");
    }

private:
    fs::path m_folder;
    std::string m_files;
};

} // namespace effects_bench
