// Start-up to the first shown main window on the offscreen platform (a returning user:
// settings present), and Qt's own ICO reader on a 256-image icon file, the yardstick for
// opening such a document.
#include "app/FileTypes.h"
#include "app/Globals.h"
#include "app/Startup.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "iconfiles/IconWriter.h"
#include "image/Dib.h"
#include "platform/SettingsStore.h"
#include "ui/ButtonStyle.h"
#include "ui/MainWindowPort.h"

#include <QApplication>
#include <QImageReader>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The test document holds 256 images of 32 x 32 pixels, and kIconType is passed to WriteIconFile
// as the file's type.
constexpr int kDocumentImages = 256;
constexpr int kImageSide = 32;
constexpr uint16_t kIconType = 1;

struct BenchFolder
{
    // The process id in the name keeps parallel runs from sharing one folder.
    BenchFolder()
        : path(fs::temp_directory_path() / ("qn-startup-bench-" + std::to_string(::getpid())))
    {
        fs::create_directories(path / "runtime");
        // Qt expects XDG_RUNTIME_DIR to be readable only by its owner, so the folder is limited to
        // owner access.
        fs::permissions(path / "runtime", fs::perms::owner_all);
    }
    ~BenchFolder()
    {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing if removal fails.
        fs::remove_all(path, ec);
    }
    fs::path path;
};

BenchFolder& Folder()
{
    // Created on first use, which main triggers before QApplication exists, and removed at program
    // exit.
    static BenchFolder folder;
    return folder;
}

void BM_StartupToShownWindow(benchmark::State& state)
{
    const SDesktopFolders desktop { Folder().path / "data", Folder().path / "config" };
    SettingsStore::Instance().Open(Folder().path / "settings.reg");
    // The first start writes the settings once; the loop times every later start.
    InitProgramGlobals();
    CQuindelApp::PrepareSettings(
        { "quindel-nemi" }, { 0, 0, 1920, 1040, true }, "/usr/bin/quindel-nemi", desktop);
    for (auto _ : state) {
        // Each start resets the globals and interface settings first, so every iteration starts
        // from the state the first start left.
        InitProgramGlobals();
        g_strAppName = g_appName;
        ResetInterfaceSettings();
        CQuindelApp::PrepareSettings(
            { "quindel-nemi" }, { 0, 0, 1920, 1040, true }, "/usr/bin/quindel-nemi", desktop);
        CQuindelDlgWidget window({ "quindel-nemi" }, Folder().path.string());
        window.show();
        // Processing events lets the show take effect before visibility is read.
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.isVisible());
        // Hiding is left out of the timed part.
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToShownWindow)->Unit(benchmark::kMillisecond);

const std::string& DocumentFile()
{
    // The lambda runs only once, so the document is written once per process.
    static const std::string file = [] {
        std::vector<CDib> images(kDocumentImages);
        std::vector<const CDib*> pointers;
        std::vector<uint32_t> depths(kDocumentImages, 32);
        for (int i = 0; i < kDocumentImages; ++i) {
            images[i].Create(kImageSide, kImageSide, true);
            // The top byte is set on every pixel, and the lower bits vary with image and pixel;
            // for example, image 1 at pixel 0 gives 0xFF0003D1.
            for (int p = 0; p < kImageSide * kImageSide; ++p)
                images[i].GetPixels()[p] = 0xFF000000u | uint32_t(i * 977 + p * 131);
            pointers.push_back(&images[i]);
        }
        std::string path = (Folder().path / "document.ico").string();
        WriteIconFile(path, pointers.data(), depths.data(), kDocumentImages, kIconType, 0, 0, {});
        return path;
    }();
    return file;
}

void BM_QtIcoReader256Images(benchmark::State& state)
{
    const QString file = QString::fromStdString(DocumentFile());
    for (auto _ : state) {
        QImageReader reader(file, "ico");
        int read = 0;
        // The first image is read before jumpToNextImage is asked for another, which returns false
        // after the last.
        do {
            QImage image = reader.read();
            read += image.isNull() ? 0 : 1;
        } while (reader.jumpToNextImage());
        if (read != kDocumentImages)
            state.SkipWithError("Qt's reader did not read every image");
    }
}
BENCHMARK(BM_QtIcoReader256Images)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // An explicitly set platform is kept, so the offscreen one is only a default.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString((Folder().path / "runtime").string()));
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
