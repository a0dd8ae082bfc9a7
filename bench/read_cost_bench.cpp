// What a small hostile file costs in every way the program reads it, beside a valid file of
// about the same size made by our writers (icons, animated cursors) or by MinGW's windres (an
// executable), each read the way the program reads it:
// - open: the document's open (icons and animated cursors);
// - recent: the recent menus' picture of the file;
// - search: the icon search's list with thumbnails, the results held as its window holds them;
// - library: the library's open (executables);
// - import: the import window's reading of a picture (pictures).
// The hostile files are those of tests/data/crashers (make_crashers.py): one 1024 x 1024 PNG
// named by every entry of an icon (each saying 16 x 16), by every entry of an animated
// cursor's frame, and 4,218 times by an executable's icon group; beside them an executable
// whose group names one 32-pixel bitmap 4,000 times, and one made by windres whose cursor group
// names that PNG, as a cursor, 4,000 times. Target for each (files under 64 KB): under
// 1 s and under 100 MB (peak_MB, the heap held at once beyond what was in use before).
// The hostile pictures: a 170-byte arithmetic-coded progressive JPEG of 16384 x 16384 pixels, a
// 64 KB Huffman-coded progressive one of 5792 x 5792 whose data code one component's blocks of
// three, a 38-byte lossless WebP of 16383 x 16383 and a 14-byte bare lossless stream of 16384 x
// 16384; beside them valid pictures of about the same size made by Pillow. Target for each:
// under 1 s and under 200 MB (peak_MB here counts every allocation, libjpeg's and libwebp's
// malloc too: the peak of a child process reading the file once, ChildPeak.h).

#include "ChildPeak.h"
#include "CountedHeap.h"
#include "IconBytes.h"
#include "SharedGroupExecutable.h"
#include "ToolRunner.h"
#include "app/QuindelDlg.h"
#include "canvas/ImageAreaSelection.h"
#include "iconfiles/AniFile.h"
#include "iconfiles/FirstIcon.h"
#include "iconfiles/IconLibraryFile.h"
#include "iconfiles/IconSearch.h"
#include "iconfiles/IconWriter.h"
#include "image/Dib.h"
#include "testutil/TempDir.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using namespace qn::test;

namespace {

class SilentHost : public qn::app::CDocumentPrompt
{
public:
    int ShowMessage(const std::string&, unsigned, int) override { return IDOK; }
};

// Distinct 32 x 32 images, so that nothing in a valid file is named twice.
std::vector<CDib> VariedImages(int count)
{
    std::vector<CDib> images(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        images[size_t(i)].Create(32, 32, true);
        for (int p = 0; p < 32 * 32; ++p)
            images[size_t(i)].GetPixels()[p]
                = 0xFF000000u | (uint32_t(p * 2654435761u >> 8) ^ uint32_t(i * 77));
    }
    return images;
}

// A valid icon (or animated cursor) of 32-bit 32 x 32 images, as many as reach `bytes`.
void WriteValidIcon(const fs::path& path, size_t bytes, bool animated)
{
    const int count = int(bytes / (40 + 4096 + 128)) + 1;
    const std::vector<CDib> images = VariedImages(count);
    std::vector<const CDib*> pointers;
    for (const CDib& image : images)
        pointers.push_back(&image);
    std::vector<uint32_t> depths(size_t(count), 32), rates(size_t(count), 6);
    if (animated)
        WriteAniFile(path.string(), pointers.data(), depths.data(), rates.data(), count, kCursorType, 1, 1,
            "", "", {});
    else
        WriteIconFile(path.string(), pointers.data(), depths.data(), count, kIconType, 0, 0, {});
}

struct Files
{
    TempDir dir;
    std::map<std::string, fs::path> paths;
    Files()
    {
        const fs::path crashers = fs::path(QN_TEST_DATA_DIR) / "crashers";
        for (const char* name : { "ico/png-1024-named-often.ico", "ani/png-1024-named-often.ani",
                 "pe/png-1024-named-often.exe" }) {
            const fs::path to = dir / ("hostile" + fs::path(name).extension().string());
            fs::copy_file(crashers / name, to);
            paths[fs::path(name).extension().string().substr(1) + " hostile"] = to;
        }
        WriteBytes(
            dir / "bitmap-named-often.exe", MakeSharedGroupExecutable({ .members = 4000, .side = 32 }));
        paths["exe bitmap named 4000 times"] = dir / "bitmap-named-often.exe";
        MakeCursorNamedOften(dir / "cursor");
        WriteValidIcon(dir / "valid.ico", fs::file_size(paths["ico hostile"]), false);
        paths["ico valid"] = dir / "valid.ico";
        WriteValidIcon(dir / "valid.ani", fs::file_size(paths["ani hostile"]), true);
        paths["ani valid"] = dir / "valid.ani";
        // windres takes the valid icon of the executable's size as its one icon group.
        const fs::path build = dir / "build";
        fs::create_directories(build);
        WriteValidIcon(build / "a.ico", fs::file_size(paths["exe hostile"]) - 2048, false);
        const fs::path exe = BuildPeWithResources(build, "1 ICON \"a.ico\"\n", "x86_64", "valid");
        if (!exe.empty()) {
            fs::rename(exe, dir / "valid.exe");
            paths["exe valid"] = dir / "valid.exe";
        }
        MakePictures(crashers);
    }

    // The hostile pictures the tests keep, and valid ones of about their sizes made by Pillow.
    void MakePictures(const fs::path& crashers)
    {
        for (const char* name :
            { "jpeg/arithmetic-progressive-16384.jpg", "jpeg/huffman-progressive-5792.jpg",
                "webp/lossless-flat-16383.webp", "webp/bare-lossless-flat-16384.webp" }) {
            const fs::path to = dir / fs::path(name).filename();
            fs::copy_file(crashers / name, to);
            paths[fs::path(name).stem().string() + " hostile"] = to;
        }
        const std::string script = "cd " + Quote(dir.path()) + " && " + kPython + R"( -c "
from PIL import Image
Image.new('L', (8, 8), 90).save('small.jpg', quality=50)
Image.effect_noise((366, 366), 60).convert('RGB').save('progressive.jpg', quality=75, progressive=True)
Image.new('RGB', (1, 1), (10, 20, 30)).save('small.webp', lossless=True)
data = open('small.webp', 'rb').read()
open('bare.webp', 'wb').write(data[20:])
")";
        if (RunTool(script) != 0)
            return;
        paths["jpeg small valid"] = dir / "small.jpg";
        paths["jpeg progressive valid"] = dir / "progressive.jpg";
        paths["webp small valid"] = dir / "small.webp";
        paths["webp bare valid"] = dir / "bare.webp";
    }

    // windres's executable whose one cursor group names the hostile icon's PNG, led by its hotspot,
    // 4,000 times, each member saying 16 x 16.
    void MakeCursorNamedOften(const fs::path& build)
    {
        fs::create_directories(build);
        const std::vector<uint8_t> ico = ReadBytes(paths["ico hostile"]);
        const uint32_t size = LoadU32(&ico[6 + 8]), offset = LoadU32(&ico[6 + 12]);
        std::vector<uint8_t> cursor;
        AppendU16(cursor, 1);
        AppendU16(cursor, 2);
        cursor.insert(cursor.end(), ico.begin() + offset, ico.begin() + offset + size);
        WriteBytes(build / "c.bin", cursor);
        constexpr int kMembers = 4000;
        std::vector<uint8_t> group;
        for (uint16_t word : { 0, 2, kMembers })
            AppendU16(group, word);
        for (int k = 0; k < kMembers; ++k) {
            for (uint16_t word : { 16, 32, 1, 32 })
                AppendU16(group, word);
            AppendU32(group, uint32_t(cursor.size()));
            AppendU16(group, 1);
        }
        WriteBytes(build / "g.bin", group);
        const fs::path exe
            = BuildPeWithResources(build, "1 12 \"g.bin\"\n1 1 \"c.bin\"\n", "x86_64", "cursors");
        if (!exe.empty())
            paths["exe cursor hostile"] = exe;
    }
};

const Files& TheFiles()
{
    static Files files;
    return files;
}

enum class Way { Open, Recent, Search, Library, Import };

// One reading of the file; the number of images it gave.
size_t ReadOnce(Way way, const fs::path& path)
{
    switch (way) {
    case Way::Open: {
        SilentHost host;
        CQuindelDlg doc(qn::app::SDocumentPorts { &host });
        return doc.LoadFile(path.string(), false) ? size_t(doc.GetImageCount()) : 0;
    }
    case Way::Recent: {
        CDib image;
        return ReadFirstIconImage(path.string(), image) ? 1 : 0;
    }
    case Way::Search: {
        SIconSearchQuery query;
        query.root = path.parent_path().string();
        query.file = path.filename().string();
        std::vector<std::unique_ptr<CIconInfo>> found;
        std::stop_source stop;
        CIconSearch(query, stop.get_token(), [&](std::unique_ptr<CIconInfo> info) {
            found.push_back(std::move(info));
        }).Run();
        return found.size();
    }
    case Way::Library: {
        IconRecords records;
        LoadLibraryFile(path.string(), records, 0xFFFFFF);
        return records.size();
    }
    case Way::Import: {
        CImageAreaSelection area;
        area.LoadFile(path.string(), true);
        return area.HasPicture() ? 1 : 0;
    }
    }
    return 0;
}

void BM_Read(benchmark::State& state, Way way, const std::string& file)
{
    const auto found = TheFiles().paths.find(file);
    if (found == TheFiles().paths.end()) {
        state.SkipWithError("the file could not be made (MinGW binutils missing?)");
        return;
    }
    double peak = 0;
    size_t images = 0;
    for (auto _ : state)
        peak = std::max(peak, peakMegabytes([&] { images = ReadOnce(way, found->second); }));
    // Pictures are decoded by libraries that allocate past operator new.
    if (way == Way::Import)
        peak = qn::bench::ChildPeakMegabytes([&] { ReadOnce(way, found->second); });
    state.counters["file_KB"] = double(fs::file_size(found->second)) / 1024;
    state.counters["peak_MB"] = peak;
    state.counters["images"] = double(images);
}

#define QN_READ_COST(way, file)                                                                              \
    BENCHMARK_CAPTURE(BM_Read, way / file, Way::way, file)->Unit(benchmark::kMillisecond)->Iterations(3)

QN_READ_COST(Open, "ico hostile");
QN_READ_COST(Open, "ico valid");
QN_READ_COST(Open, "ani hostile");
QN_READ_COST(Open, "ani valid");
QN_READ_COST(Recent, "ico hostile");
QN_READ_COST(Recent, "ico valid");
QN_READ_COST(Recent, "ani hostile");
QN_READ_COST(Recent, "ani valid");
QN_READ_COST(Recent, "exe hostile");
QN_READ_COST(Recent, "exe bitmap named 4000 times");
QN_READ_COST(Recent, "exe valid");
QN_READ_COST(Search, "ico hostile");
QN_READ_COST(Search, "ico valid");
QN_READ_COST(Search, "ani hostile");
QN_READ_COST(Search, "ani valid");
QN_READ_COST(Search, "exe hostile");
QN_READ_COST(Search, "exe bitmap named 4000 times");
QN_READ_COST(Search, "exe cursor hostile");
QN_READ_COST(Search, "exe valid");
QN_READ_COST(Library, "exe hostile");
QN_READ_COST(Library, "exe bitmap named 4000 times");
QN_READ_COST(Library, "exe valid");
QN_READ_COST(Import, "arithmetic-progressive-16384 hostile");
QN_READ_COST(Import, "jpeg small valid");
QN_READ_COST(Import, "huffman-progressive-5792 hostile");
QN_READ_COST(Import, "jpeg progressive valid");
QN_READ_COST(Import, "lossless-flat-16383 hostile");
QN_READ_COST(Import, "webp small valid");
QN_READ_COST(Import, "bare-lossless-flat-16384 hostile");
QN_READ_COST(Import, "webp bare valid");

} // namespace
