/*
 * Tests that the JPEG options dialog opens with the stored quality and grayscale choice. OK stores
 * the choice, and Cancel leaves the stored choice unchanged.
 */
#include "effects/widgets/EffectDlgDriver.h"
#include "effects/widgets/SetJpegDlg.h"
#include "ui/ButtonST.h"
#include "ui/ControlIds.h"

using namespace qn::test;

namespace {

struct SetJpegDlgTest : ::testing::Test
{
    std::unique_ptr<CSetJpegDlg> Open()
    {
        auto dialog = std::make_unique<CSetJpegDlg>(nullptr);
        dialog->show();
        Settle();
        return dialog;
    }
    // Each dialog the fixture opens reads and writes its choice through these settings.
    TempSettings settings;
};

TEST_F(SetJpegDlgTest, KeepsTheLastConfirmedChoiceAndCancelKeepsItToo)
{
    {
        auto dialog = Open();
        EXPECT_EQ(dialog->QualitySlider()->value(), 90);
        EXPECT_FALSE(dialog->GrayscaleButton()->GetCheck());
        Notify(dialog->QualitySlider(), 35);
        dialog->OnCommand(CSetJpegDlg::kIdGrayscale);
        dialog->OnCommand(qn::ui::kIdOk);
        EXPECT_EQ(dialog->m_nQuality, 35);
        EXPECT_TRUE(dialog->m_bGrayscale);
    }
    {
        auto dialog = Open();
        // The second dialog shows 35 and grayscale, read back from what the first dialog's OK
        // stored.
        EXPECT_EQ(dialog->QualitySlider()->value(), 35);
        EXPECT_TRUE(dialog->GrayscaleButton()->GetCheck());
        Notify(dialog->QualitySlider(), 80);
        // Cancel keeps the stored 35 even though the slider was moved to 80.
        dialog->OnCommand(qn::ui::kIdCancel);
    }
    const SJpegChoice stored = ReadJpegChoice();
    EXPECT_EQ(stored.quality, 35);
    EXPECT_TRUE(stored.grayscale);
}

} // namespace
