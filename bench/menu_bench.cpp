// The main menu's state rules as a pull-down opens, and the image strip's painting
// work for a document of 256 images.

#include "app/IconsView.h"
#include "app/QuindelDlg.h"
#include "app/commands/CommandStates.h"
#include "app/commands/MenuTable.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>

using namespace qn::app;

namespace {

class QuietHost : public CDocumentPrompt
{
public:
    int ShowMessage(const std::string&, unsigned, int) override { return 1; }
};

// Opening every pull-down of the bar once: the rule of each item runs. The target is
// well under 2 ms for one opening.
void BM_MenuStatesOfTheWholeBar(benchmark::State& state)
{
    SMenuState menu;
    menu.tool = 3;
    menu.imageWidth = menu.imageHeight = 24;
    const std::vector<SMenuRow>& rows = MainMenuRows();
    for (auto _ : state) {
        int enabled = 0;
        for (const SMenuRow& row : rows)
            if (row.kind == EMenuRow::Command)
                enabled += CommandState(menu, row.id).enabled;
        benchmark::DoNotOptimize(enabled);
    }
}
BENCHMARK(BM_MenuStatesOfTheWholeBar);

// One paint of a strip scrolled to the middle of 256 images: only the cells in view are
// composed.
void BM_StripPaint256(benchmark::State& state)
{
    const auto settings = std::filesystem::temp_directory_path() / "qn-menu-bench";
    setenv("QUINDEL_CONFIG_HOME", settings.c_str(), 1);
    QuietHost host;
    CQuindelDlg doc(SDocumentPorts { &host });
    doc.NewDocument();
    for (int i = 1; i < kMaxImages; ++i)
        doc.AddImage(32, 32, 32, nullptr, false);
    CIconsView strip(doc);
    strip.SetMetrics(70, 400, 13, 12);
    strip.AttachScrollBar();
    strip.SetScrollPos(strip.ScrollMax() / 2);
    CDib thumb;
    for (auto _ : state) {
        const std::vector<SStripCell> cells = strip.VisibleCells();
        for (const SStripCell& cell : cells)
            strip.ComposeThumbnail(cell, &thumb);
        benchmark::DoNotOptimize(thumb.GetPixels());
    }
}
BENCHMARK(BM_StripPaint256);

} // namespace
