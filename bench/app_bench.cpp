// Opening and saving a document of 256 images through the document itself:
// the reader, the slots it fills and the writer, as the Open and Save commands
// run them.

#include "app/QuindelDlg.h"
#include "iconfiles/IconWriter.h"
#include "platform/WinTypes.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace {

// BM_OpenDocument compares the document's image count with this value after timing, so the load
// must keep every image the file holds.
constexpr int kDocumentImages = 256;
// Image i gets side kSides[i % 3] and depth kDepths[i % 5]. For example, image 7 is 24 x 24 at 8
// bits, and the pairs repeat every 15 images.
const int kSides[] = { 16, 24, 32 };
const unsigned kDepths[] = { 1, 4, 8, 24, 32 };

// A window that answers every question with Yes and shows nothing.
class SilentHost : public qn::app::CDocumentPrompt
{
public:
    // Any prompt raised while loading or saving gets IDYES at once, so no timed call waits on a
    // user.
    int ShowMessage(const std::string&, unsigned, int) override { return IDYES; }
};

struct Fixture
{
    Fixture()
    {
        // A random number in the folder name gives each run its own directory under the shared
        // temp path.
        folder = fs::temp_directory_path() / ("qn-app-bench-" + std::to_string(std::random_device {}()));
        fs::create_directories(folder);
        path = (folder / "large.ico").string();
        SIconFileData data;
        std::mt19937 random(7);
        for (int i = 0; i < kDocumentImages; ++i) {
            SIconImage& image = data.images.emplace_back();
            const int side = kSides[i % 3];
            image.image.Create(side, side, true);
            // Pixels get random colour bits with the top byte forced to 0xFF. The fixed seed 7
            // makes the file the same on every run.
            for (int p = 0; p < side * side; ++p)
                image.image.GetPixels()[p] = random() | 0xFF000000u;
            image.bitCount = kDepths[i % 5];
        }
        // The file is written once, before any timing; the benchmarks only read it.
        WriteIconFileData(path, data, {});
    }
    ~Fixture()
    {
        // This overload reports failure through ec instead of throwing, so the destructor never
        // throws.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder;
    std::string path;
};

void BM_OpenDocument(benchmark::State& state)
{
    Fixture fixture;
    SilentHost host;
    CQuindelDlg doc(qn::app::SDocumentPorts { &host });
    for (auto _ : state) {
        // Each pass reopens the same file into the same document. The check after the loop passes
        // only if a reload leaves 256 images, not a growing count.
        doc.LoadFile(fixture.path, false);
        benchmark::DoNotOptimize(doc.GetImageCount());
    }
    if (doc.GetImageCount() != kDocumentImages)
        state.SkipWithError("the document did not take every image");
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);

void BM_SaveDocument(benchmark::State& state)
{
    Fixture fixture;
    SilentHost host;
    CQuindelDlg doc(qn::app::SDocumentPorts { &host });
    // Loading happens before the loop, so only WriteDocument is timed.
    doc.LoadFile(fixture.path, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.WriteDocument(false, false));
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);

void BM_OpenAndSaveDocument(benchmark::State& state)
{
    Fixture fixture;
    SilentHost host;
    CQuindelDlg doc(qn::app::SDocumentPorts { &host });
    for (auto _ : state) {
        // Each pass pays for a full reload before the save.
        doc.LoadFile(fixture.path, false);
        benchmark::DoNotOptimize(doc.WriteDocument(false, false));
    }
}
BENCHMARK(BM_OpenAndSaveDocument)->Unit(benchmark::kMillisecond);

} // namespace
