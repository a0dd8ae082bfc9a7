#include "effects/Dither.h"
#include "effects/widgets/DitherDlg.h"
#include "effects/widgets/EffectDlgDriver.h"
#include "ui/ControlIds.h"

using namespace qn::test;

namespace {

struct DitherDlgTest : EffectDlgTest
{
    DitherDlgTest()
    {
        doc.canvas.layer = Pattern(3, 3, 9);
        doc.canvas.selection = RECT { 1, 1, 4, 4 };
        doc.canvas.floating = true;
        before = doc.canvas.Copy();
    }
    // The canvas as the conversion sees it: the layer merged, reduced.
    CPaintDib Reduced(bool dither) const
    {
        FakeEffectTarget merged;
        merged.canvas = before.Copy();
        merged.DropSelection();
        ReduceTo16Colors(merged.canvas.image, merged.canvas.image, dither);
        return std::move(merged.canvas.image);
    }
    SCanvasState before;
};

TEST_F(DitherDlgTest, ConvertsAsItOpensAndSwitchesBetweenPlainAndDithered)
{
    auto dialog = std::make_unique<CDitherDlg>(nullptr, &doc);
    dialog->show();
    // Before any event was handled: the conversion is there at once; the image keeps its depth
    // until the dialog's OK.
    EXPECT_EQ(FirstDifference(doc.canvas.image, Reduced(false)), "");
    EXPECT_EQ(doc.depths[0], 32u);
    EXPECT_FALSE(doc.canvas.floating);
    Notify(dialog->LevelSlider(), 1);
    Settle();
    EXPECT_EQ(FirstDifference(doc.canvas.image, Reduced(true)), "");
    Notify(dialog->LevelSlider(), 0);
    Settle();
    EXPECT_EQ(FirstDifference(doc.canvas.image, Reduced(false)), "");
    // The strip's selection is not the dialog's.
    EXPECT_EQ(doc.imageWrites[2], 0);
}

TEST_F(DitherDlgTest, CancelBringsBackImageLayerAndDepth)
{
    auto dialog = Open<CDitherDlg>();
    dialog->OnCommand(qn::ui::kIdCancel);
    EXPECT_EQ(FirstDifference(doc.canvas.image, before.image), "");
    EXPECT_EQ(FirstDifference(doc.canvas.layer, before.layer), "");
    EXPECT_TRUE(doc.canvas.floating);
    EXPECT_EQ(doc.depths[0], 32u);
    EXPECT_TRUE(doc.steps.empty());
}

} // namespace
