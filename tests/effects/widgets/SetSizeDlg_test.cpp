#include "effects/widgets/EffectDlgDriver.h"
#include "effects/widgets/SetSizeDlg.h"
#include "ui/ControlId.h"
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

// A caller may give the dialog its own caption, slider ranges and labels. The width box keeps
// its own rule (0 stands for 32); the sliders, and so the size returned, keep their ranges.
TEST_F(SetSizeDlgTest, TheCallersCaptionRangesAndLabels)
{
    auto dialog = std::make_unique<CSetSizeDlg>(nullptr);
    EXPECT_EQ(dialog->m_nMinWidth, 1);
    EXPECT_EQ(dialog->m_nMaxHeight, 32);
    EXPECT_EQ(dialog->m_strWidthLabel, "Width");
    EXPECT_EQ(dialog->m_strHeightLabel, "Height");
    dialog->m_nWidth = 20;
    dialog->m_nHeight = 2;
    dialog->m_strCaption = "Set the hotspot area";
    dialog->m_nMaxWidth = 16;
    dialog->m_nMinHeight = 4;
    dialog->m_strWidthLabel = "Across";
    dialog->show();
    Settle();
    EXPECT_EQ(qn::ui::FindControl(dialog.get(), qn::ui::kIdCaption)->property("text").toString(),
        "Set the hotspot area");
    EXPECT_EQ(dialog->windowTitle(), "Set the hotspot area");
    EXPECT_EQ(
        qn::ui::FindControl(dialog.get(), CSetSizeDlg::kIdWidthLabel)->property("text").toString(), "Across");
    EXPECT_EQ(qn::ui::FindControl(dialog.get(), CSetSizeDlg::kIdHeightLabel)->property("text").toString(),
        "Height");
    EXPECT_EQ(dialog->WidthSlider()->maximum(), 16);
    EXPECT_EQ(dialog->HeightSlider()->minimum(), 4);
    // Each slider reports its position as it is set, and its box follows.
    EXPECT_EQ(dialog->WidthSlider()->value(), 16);
    EXPECT_EQ(dialog->WidthEdit()->text(), "16");
    EXPECT_EQ(dialog->HeightSlider()->value(), 4);
    EXPECT_EQ(dialog->HeightEdit()->text(), "4");

    Paste(dialog->WidthEdit(), "0");
    EXPECT_EQ(dialog->WidthEdit()->text(), "32");
    EXPECT_EQ(dialog->WidthSlider()->value(), 16);
    dialog->OnCommand(qn::ui::kIdOk);
    EXPECT_EQ(dialog->m_nWidth, 16);
    EXPECT_EQ(dialog->m_nHeight, 4);
}

} // namespace
