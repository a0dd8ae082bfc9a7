#pragma once

// What the effect benchmarks share: a document of a 32 x 32 current image
// with 255 more 32 x 32 images selected in the strip, and ImageMagick's
// convert timed over the same 256 images written as PNG files, on one
// thread, its operation apart from its start and its reading.

#include "bench/CommandTime.h"
// The in-memory document the session tests use.
#include "effects/EffectSession.h"
#include "tests/effects/FakeEffectTarget.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <map>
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

    // convert's time to start, read the images and write nothing; -1 without convert.
    double ReadMilliseconds() const { return m_files.empty() ? -1 : qn::bench::BestOfThree(Command("")); }

    // The time of one pass of operation over the images, on one thread as ours runs: convert
    // reads them once and runs the operation on copies of them, and the same run with the
    // copies alone is taken off, so that neither the start of the process nor the decoding
    // counts. A quick operation runs in as many passes as fill about a second (at most
    // kMaxPasses), the best of three such runs; a slow one is timed on its first pass alone.
    // -1 without convert.
    double OperationMilliseconds(const std::string& operation) const
    {
        if (m_files.empty())
            return -1;
        const double once = qn::bench::MillisecondsOf(Command(Passes(operation, 1)));
        const double copiesOnce = CopiesAloneMilliseconds(1);
        if (once < 0 || copiesOnce < 0)
            return -1;
        const int passes = std::clamp(int(kBudgetMs / std::max(once - copiesOnce, 1.0)), 1, kMaxPasses);
        if (passes == 1)
            return std::max(0.0, once - copiesOnce);
        const double withOperation = qn::bench::BestOfThree(Command(Passes(operation, passes)));
        const double copiesAlone = CopiesAloneMilliseconds(passes);
        if (withOperation < 0 || copiesAlone < 0)
            return -1;
        return std::max(0.0, (withOperation - copiesAlone) / passes);
    }

private:
    static constexpr int kMaxPasses = 20;
    static constexpr double kBudgetMs = 1000;

    std::string Command(const std::string& steps) const
    {
        return "MAGICK_THREAD_LIMIT=1 /usr/bin/convert" + m_files + steps + " null:";
    }

    // passes times: copies of the images, the operation on them, the copies deleted.
    static std::string Passes(const std::string& operation, int passes)
    {
        std::string steps;
        for (int pass = 0; pass < passes; ++pass)
            steps += " '(' -clone 0--1 " + operation + " ')' -delete " + std::to_string(kImages) + "--1";
        return steps;
    }

    double CopiesAloneMilliseconds(int passes) const
    {
        auto found = m_copiesAloneMs.find(passes);
        if (found == m_copiesAloneMs.end())
            found
                = m_copiesAloneMs.emplace(passes, qn::bench::BestOfThree(Command(Passes("", passes)))).first;
        return found->second;
    }

    fs::path m_folder;
    std::string m_files;
    mutable std::map<int, double> m_copiesAloneMs;
};

// Preview steps of an effect over the document's images, one a benchmark iteration:
// milliseconds per step.
inline double PreviewSteps(benchmark::State& state, const PixelEffect& effect)
{
    Document document;
    CEffectSession session(document.target, { .selectedImages = true });
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        session.Preview(effect);
    const double ms
        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(state.iterations() * kImages);
    return state.iterations() ? ms / double(state.iterations()) : 0;
}

} // namespace effects_bench
