// The thumbnail grid's layout with search-sized result sets: 100,000 results added and laid
// out at once, and one refresh tick of the search window (1,000 new results appended to a
// grid that already holds 100,000, then the layout continued), which has to fit in a frame
// (16 ms) beside the drawing.

#include "iconfiles/IconsListCtrl.h"

#include <benchmark/benchmark.h>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kResults = 100000;
constexpr int kTick = 1000;

// Results as a search makes them: files of three objects, each with 16, 24 and 32 pixel images.
std::vector<std::unique_ptr<CIconInfo>> MakeResults(int count, int first)
{
    std::vector<std::unique_ptr<CIconInfo>> results;
    results.reserve(count);
    static const int kSides[] = { 16, 24, 32 };
    for (int i = first; i < first + count; ++i) {
        auto r = std::make_unique<CIconInfo>();
        r->m_strFolder = "/usr/share/icons/";
        r->m_strFileName = "file" + std::to_string(i / 9) + ".dll";
        r->m_nIndex = i / 3 % 3;
        r->m_nKind = kIconKindIcon | kIconKindResource;
        r->m_nWidth = r->m_nHeight = kSides[i % 3];
        r->m_nBitCount = 32;
        results.push_back(std::move(r));
    }
    return results;
}

CIconsListCtrl MakeGrid()
{
    CIconsListCtrl grid;
    grid.SetClientSize(600, 400);
    grid.SetOptions(0, CIconsListCtrl::kCaptionOptions);
    return grid;
}

void BM_GridAddAndLayOut100k(benchmark::State& state)
{
    const auto results = MakeResults(kResults, 0);
    for (auto _ : state) {
        CIconsListCtrl grid = MakeGrid();
        for (const auto& r : results)
            grid.AddItem(r.get());
        grid.RecalcLayout();
        benchmark::DoNotOptimize(grid.ScrollYMax());
    }
    state.SetItemsProcessed(state.iterations() * kResults);
}
BENCHMARK(BM_GridAddAndLayOut100k)->Unit(benchmark::kMillisecond);

void BM_GridTickOf1000On100k(benchmark::State& state)
{
    std::deque<std::vector<std::unique_ptr<CIconInfo>>> batches;
    batches.push_back(MakeResults(kResults, 0));
    CIconsListCtrl grid = MakeGrid();
    for (const auto& r : batches.back())
        grid.AddItem(r.get());
    grid.RecalcLayout();
    int next = kResults;
    for (auto _ : state) {
        state.PauseTiming();
        batches.push_back(MakeResults(kTick, next));
        next += kTick;
        state.ResumeTiming();
        for (const auto& r : batches.back())
            grid.AddItem(r.get());
        grid.UpdateLayout();
        benchmark::DoNotOptimize(grid.ScrollYMax());
    }
}
BENCHMARK(BM_GridTickOf1000On100k)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
