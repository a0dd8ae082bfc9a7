#include "effects/widgets/EffectDlgDriver.h"
#include "effects/widgets/SetSizeDlg.h"
#include "ui/ControlIds.h"
#include "ui/EditControls.h"

#include <QTest>

using namespace qn::test;

namespace {

struct SetSizeDlgTest : ::testing::Test
{
    std::unique_ptr<CSetSizeDlg> Open(int width, int height)
    {
        auto dialog = std::make_unique<CSetSizeDlg>(nullptr);
        dialog->m_nWidth = width;
        dialog->m_nHeight = height;
        dialog->show();
        Settle();
        return dialog;
    }
    // Types text into the box as a paste does: all of it at once.
    static void Paste(CEditEx* edit, const char* text)
    {
        edit->selectAll();
        edit->insert(QString::fromUtf8(text));
    }
    TempSettings settings;
};

TEST_F(SetSizeDlgTest, OpensWithTheImagesOwnSize)
{
    auto dialog = Open(20, 9);
    EXPECT_EQ(dialog->WidthEdit()->text(), "20");
    EXPECT_EQ(dialog->HeightEdit()->text(), "9");
    EXPECT_EQ(dialog->WidthSlider()->value(), 20);
    EXPECT_EQ(dialog->HeightSlider()->value(), 9);
}

// Width is rewritten at once with the width it stands for; height keeps what was typed while
// its slider shows it within range. OK takes both from the sliders.
TEST_F(SetSizeDlgTest, TypedTextFollowsTheRulesOfEachBox)
{
    struct SCase
    {
        const char* typed;
        const char* widthShown;
        int width;
        const char* heightShown;
        int height;
    };
    const SCase cases[] = {
        { "0", "32", 32, "0", 1 },
        { "50", "32", 32, "50", 32 },
        { "", "32", 32, "", 1 },
        // A leading zero pads a decimal number.
        { "016", "16", 16, "016", 16 },
        { "010", "10", 10, "010", 10 },
        { "0x10", "16", 16, "0x10", 16 },
        { "7", "7", 7, "7", 7 },
    };
    for (const SCase& c : cases) {
        auto dialog = Open(16, 16);
        Paste(dialog->WidthEdit(), c.typed);
        Paste(dialog->HeightEdit(), c.typed);
        EXPECT_EQ(dialog->WidthEdit()->text().toStdString(), c.widthShown) << c.typed;
        EXPECT_EQ(dialog->HeightEdit()->text().toStdString(), c.heightShown) << c.typed;
        EXPECT_EQ(dialog->HeightSlider()->value(), c.height) << c.typed;
        dialog->OnCommand(qn::ui::kIdOk);
        EXPECT_EQ(dialog->m_nWidth, c.width) << c.typed;
        EXPECT_EQ(dialog->m_nHeight, c.height) << c.typed;
    }
}

TEST_F(SetSizeDlgTest, MovingASliderWritesItsBox)
{
    auto dialog = Open(16, 16);
    Paste(dialog->HeightEdit(), "50");
    Notify(dialog->HeightSlider(), 12);
    Notify(dialog->WidthSlider(), 5);
    Settle();
    EXPECT_EQ(dialog->HeightEdit()->text(), "12");
    EXPECT_EQ(dialog->WidthEdit()->text(), "5");
}

} // namespace
