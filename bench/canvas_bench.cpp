// The editing canvas at icon scale: rendering its picture, a long pen stroke
// through the whole tool path (undo snapshot, channel locks, anti-aliased
// dabs through a gradient pattern), undo and redo, and what 256 full
// histories hold.

#include "canvas/ImagePaintArea.h"
#include "image/PaintOptions.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kIconSide = 32;
constexpr int kViewSide = 700;
constexpr int kDocumentSlots = 256;

// A window that does nothing, or repaints the canvas into a picture at once.
class BenchHost : public CanvasHost
{
public:
    void SetModified() override { }
    void EnableUndo(bool) override { }
    void EnableRedo(bool) override { }
    void PostCanvasNotice(int) override { }
    bool GridVisible() const override { return true; }
    bool EffectDialogOpen() const override { return false; }
    void Invalidate() override { }
    void UpdateNow() override
    {
        if (repaint && canvas)
            canvas->DrawItem(&picture);
    }
    void RepaintLinkedWindows() override { }
    void ScrollBarsChanged() override { }
    void SetStatusText(CanvasStatus, const std::string&) override { }
    void SetCursor(CanvasCursor) override { }
    void SetCapture() override { }
    void ReleaseCapture() override { }
    bool HasCapture() const override { return false; }
    POINT CursorPos() const override { return cursor; }
    void SetTimer(int, int) override { }
    void KillTimer(int) override { }

    bool repaint = false;
    CImagePaintArea* canvas = nullptr;
    CDib picture;
    POINT cursor { 350, 350 };
};

void FillPicture(CPaintDib& image)
{
    image.Create(kIconSide, kIconSide, false);
    for (int y = 0; y < kIconSide; ++y)
        for (int x = 0; x < kIconSide; ++x)
            image.SetPixel(
                x, y, (uint32_t((x * 8) ^ (y * 8)) << 24) | uint32_t(x * 8 << 16) | uint32_t(y * 8));
}

// The gradient the fill panel would publish, in the canvas's paint settings.
void UseGradientPattern(CImagePaintArea& canvas)
{
    auto pattern = std::make_shared<CPaintDib>();
    pattern->Create(128, 128, false);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            pattern->SetPixel(x, y, 0xFF000000 | uint32_t(x * 2) << 16 | uint32_t(y * 2));
    SPaintSettings paint = canvas.GetPaintSettings();
    paint.fillKind = 1;
    paint.fillPattern = pattern;
    canvas.SetPaintSettings(paint);
    g_usePatternFill = true;
}

struct Setup
{
    Setup()
    {
        ResetPaintingOptions();
        ResetCanvasGlobals();
        FillPicture(image);
        host.canvas = &canvas;
        canvas.SetViewSize(kViewSide, kViewSide);
        canvas.SetImage(&image, &history);
    }
    ~Setup() { ResetPaintingOptions(); }

    BenchHost host;
    CPaintDib image;
    CUndoHistory history;
    CImagePaintArea canvas { &host };
};

void RenderCanvasPicture(benchmark::State& state)
{
    Setup s;
    s.canvas.SetZoom(kMaxZoomLevel); // 20 screen pixels per image pixel, 641 x 641
    // A selection frame, kept as a painting limit from an undo state.
    s.history.Push(&s.image, nullptr, TOOL_PEN, RECT { 4, 5, 27, 22 }, 0xC0C0C0);
    s.canvas.Undo(false, false);
    s.host.cursor = { 200, 200 };
    CDib picture;
    for (auto _ : state) {
        s.canvas.DrawItem(&picture);
        benchmark::DoNotOptimize(picture.GetPixels());
    }
}
BENCHMARK(RenderCanvasPicture)->Unit(benchmark::kMillisecond);

// One stroke of 1000 moves, each on a new pixel; items are moves.
void PenStroke(benchmark::State& state, bool repaint)
{
    Setup s;
    s.canvas.SetZoom(kMaxZoomLevel);
    g_antiAliasing = true;
    UseGradientPattern(s.canvas);
    s.canvas.SetLockedChannels(0x000000FF);
    s.host.repaint = repaint;
    s.canvas.SetPenSize(8);
    SPaintSettings paint = s.canvas.GetPaintSettings();
    paint.penShape = kShapeRound;
    s.canvas.SetPaintSettings(paint);
    s.canvas.SetFirstColor(0xC02060A0);
    constexpr int kMoves = 1000;
    const POINT origin = s.canvas.ImageOrigin();
    auto client = [&](int i) {
        const int x = i % kIconSide, row = (i / kIconSide) % kIconSide;
        return POINT { origin.x + x * 20 + 10, origin.y + row * 20 + 10 };
    };
    for (auto _ : state) {
        s.canvas.OnLButtonDown(kMouseLeft, client(0));
        for (int i = 1; i <= kMoves; ++i)
            s.canvas.OnMouseMove(kMouseLeft, client(i));
        s.canvas.OnLButtonUp(0, client(kMoves));
        benchmark::DoNotOptimize(s.image.GetPixels());
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK_CAPTURE(PenStroke, core, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PenStroke, with_repaint, true)->Unit(benchmark::kMillisecond);

void FiftyEditsThenFiftyUndos(benchmark::State& state)
{
    Setup s;
    s.canvas.SetZoom(1);
    for (auto _ : state) {
        for (uint32_t i = 0; i < 50; ++i) {
            s.canvas.SetFirstColor(0xFF000000 | i);
            s.canvas.OnLButtonDown(kMouseLeft, s.canvas.ImageOrigin());
            s.canvas.OnLButtonUp(0, s.canvas.ImageOrigin());
        }
        for (int i = 0; i < 50; ++i)
            s.canvas.Undo(false, false);
        benchmark::DoNotOptimize(s.image.GetPixels());
    }
}
BENCHMARK(FiftyEditsThenFiftyUndos)->Unit(benchmark::kMicrosecond);

// Every slot's history full, with a floating layer of the image's size in each
// state and the redo target kept: the most the document's histories hold.
void MemoryOf256FullHistories(benchmark::State& state)
{
    CPaintDib image;
    FillPicture(image);
    size_t pixelBytes = 0;
    for (auto _ : state) {
        auto histories = std::make_unique<CUndoHistory[]>(kDocumentSlots);
        pixelBytes = 0;
        for (int slot = 0; slot < kDocumentSlots; ++slot) {
            for (int i = 0; i < MAX_UNDO_STATES + 5; ++i)
                histories[size_t(slot)].Push(&image, &image, TOOL_SELECT, RECT { 0, 0, 32, 32 }, 0);
            histories[size_t(slot)].RestoreImage(&image, false);
            pixelBytes += histories[size_t(slot)].PixelBytes();
        }
        benchmark::DoNotOptimize(histories.get());
    }
    const size_t structBytes = sizeof(CUndoHistory) * kDocumentSlots;
    state.counters["pixel_MB"] = double(pixelBytes) / (1024.0 * 1024.0);
    state.counters["struct_MB"] = double(structBytes) / (1024.0 * 1024.0);
    state.counters["total_MB"] = double(pixelBytes + structBytes) / (1024.0 * 1024.0);
}
BENCHMARK(MemoryOf256FullHistories)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
