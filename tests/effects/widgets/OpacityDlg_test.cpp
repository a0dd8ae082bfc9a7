#include "effects/Opacity.h"
#include "effects/widgets/EffectDlgDriver.h"
#include "effects/widgets/OpacityDlg.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"

#include <QTest>

using namespace qn::test;

namespace {

struct OpacityDlgTest : EffectDlgTest
{
    std::unique_ptr<COpacityDlg> Open() { return EffectDlgTest::Open<COpacityDlg>(); }
};

CPaintDib Changed(int seed, int level)
{
    CPaintDib image = Pattern(EffectDlgTest::kSide, EffectDlgTest::kSide, seed);
    ChangeOpacity(image, level);
    return image;
}

TEST_F(OpacityDlgTest, OpensAtTheStoredLevelAndTheLabelPutsItBackTo0)
{
    WriteOpacityLevel(-40);
    auto dialog = Open();
    EXPECT_EQ(FirstDifference(doc.canvas.image, Changed(0, -40)), "");
    EXPECT_EQ(FirstDifference(doc.images[2], Changed(2, -40)), "");
    QTest::mouseClick(qn::ui::FindControl(dialog.get(), COpacityDlg::kIdLevelLabel), Qt::LeftButton);
    Settle();
    EXPECT_EQ(dialog->LevelSlider()->value(), 0);
    EXPECT_EQ(FirstDifference(doc.canvas.image, Pattern(kSide, kSide, 0)), "");
}

TEST_F(OpacityDlgTest, ApplyKeepsTheLevelAndStoresIt)
{
    auto dialog = Open();
    Notify(dialog->LevelSlider(), 100);
    dialog->OnCommand(qn::ui::kIdOk);
    EXPECT_EQ(FirstDifference(doc.images[2], Changed(2, 100)), "");
    EXPECT_EQ(doc.steps.size(), 2u);
    EXPECT_EQ(ReadOpacityLevel(), 100);
}

} // namespace
