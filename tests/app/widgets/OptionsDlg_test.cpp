#include "app/CommandIds.h"
#include "app/widgets/MainWindowFixture.h"
#include "app/widgets/OptionsDlg.h"
#include "platform/AppProfile.h"
#include "ui/ButtonST.h"
#include "ui/ControlIds.h"
#include "ui/FakeMainWindow.h"
#include "ui/Ports.h"
#include "ui/WindowLayout.h"

#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(OptionsSchemes, ResolveAgainstTheButtonFace)
{
    const COLORREF face = 0x808080;
    struct SCase
    {
        int index;
        SOptionColors expected; // controls, on controls, toolbar, on toolbar, top, bottom, middle
    };
    const SCase cases[] = {
        { 0, { 0x909090, 0xA9A9A9, 0x909090, 0xB3B3B3, 0x909090, 0x909090, 0x909090 } },
        { 1, { 0x909090, 0xA9A9A9, 0x909090, 0xB3B3B3, 0xB3B3B3, 0x818181, 0x999999 } },
        { 2, { 0xE3DFE0, 0xFCF8F9, 0xE3DFE0, 0xFCF8F9, 0xFFFFFF, 0xCFCBCC, 0xECE8E9 } },
        { 3, { 0xFFCFA4, 0xFFE4CC, 0xEAEAEA, 0xFFFFFF, 0xEAEAEA, 0xEAEAEA, 0xEAEAEA } },
        { 6, { 0xC4DEEC, 0xE2EFF5, 0xF0F0F0, 0xFFFFFF, 0xFFFFFF, 0xE1E1E1, 0xF0F0F0 } },
    };
    for (const SCase& c : cases)
        EXPECT_TRUE(ResolveColorScheme(c.index, face) == c.expected) << "scheme " << c.index;
    const SUserColors user { 1, 2, 3, 4, 5, 6, 7 };
    EXPECT_TRUE(UserSchemeColors(user) == (SOptionColors { 1, 2, 5, 6, 3, 4, 7 }));
}

class FixedPicker : public qn::ui::ColourPicker
{
public:
    explicit FixedPicker(COLORREF colour)
        : m_colour(colour)
    {
        qn::ui::SetColourPicker(this);
    }
    ~FixedPicker() override { qn::ui::SetColourPicker(nullptr); }
    COLORREF PickColour(QWidget*, QPoint, COLORREF) override { return m_colour; }

private:
    COLORREF m_colour;
};

class OptionsDialogTest : public MainWindowFixture
{
protected:
    // Opens the options from the main window and acts on the dialog.
    void Run(CQuindelDlgWidget& w, const std::function<void(COptionsDlg&)>& act)
    {
        bool ran = false;
        ScriptedRunner runner([&](QDialog& dialog) {
            auto* options = qobject_cast<COptionsDlg*>(&dialog);
            ASSERT_NE(options, nullptr);
            act(*options);
            ran = true;
        });
        w.RunCommandDialog(qn::app::kCmdOptions);
        EXPECT_TRUE(ran);
    }
};

TEST_F(OptionsDialogTest, SchemeShowsAtOnceOkKeepsItCancelPutsBackWhatWasThere)
{
    WriteProfileInt("", "Controls color", 0x112233);
    auto w = OpenWindow();
    const COLORREF before = w->InterfaceColors().controls;
    ASSERT_EQ(before, 0x112233u);

    Run(*w, [&](COptionsDlg& options) {
        options.SchemeList()->setCurrentRow(3); // Aqua
        EXPECT_EQ(w->InterfaceColors().controls, 0xFFCFA4u);
        EXPECT_EQ(g_controlsColor, 0xFFCFA4u);
        options.BorderList()->setCurrentRow(6); // None
        EXPECT_TRUE(g_buttonsStyle == g_buttonStylePresets[6].style);
        QTest::keyClick(&options, Qt::Key_Escape);
    });
    EXPECT_EQ(w->InterfaceColors().controls, before);
    EXPECT_EQ(g_controlsColor, before);
    EXPECT_TRUE(g_buttonsStyle == g_buttonStylePresets[0].style);
    EXPECT_EQ(GetProfileInt("", "Controls color", 0), 0x112233);

    Run(*w, [&](COptionsDlg& options) {
        options.SchemeList()->setCurrentRow(3);
        options.BorderList()->setCurrentRow(6);
        qn::ui::LayoutControl<CButtonST>(&options, qn::ui::kIdOk)->click();
    });
    EXPECT_EQ(GetProfileInt("", "Controls color", 0), 0xFFCFA4);
    EXPECT_EQ(GetProfileInt("", "Top color", 0), 0xEAEAEA);
    std::vector<uint8_t> style;
    ASSERT_TRUE(GetProfileBinary("", "Buttons style", style));
    EXPECT_EQ(style.size(), kButtonStyleBytes);
    EXPECT_TRUE(ButtonStyleFromBytes(style.data(), style.size()) == g_buttonStylePresets[6].style);
}

TEST_F(OptionsDialogTest, UserColoursApplyAtOnceOnlyUnderUserDefined)
{
    auto w = OpenWindow();
    FixedPicker picker(0x334455);
    Run(*w, [&](COptionsDlg& options) {
        options.SchemeList()->setCurrentRow(3); // Aqua
        options.OnCommand(COptionsDlg::kUserColorIds[0]);
        EXPECT_EQ(options.Values().user[0], 0x334455u);
        EXPECT_EQ(w->InterfaceColors().controls, 0xFFCFA4u);
        options.SchemeList()->setCurrentRow(options.SchemeList()->count() - 1); // User defined
        EXPECT_EQ(w->InterfaceColors().controls, 0x334455u);
        FixedPicker again(0x445566);
        options.OnCommand(COptionsDlg::kUserColorIds[0]);
        EXPECT_EQ(w->InterfaceColors().controls, 0x445566u);
        qn::ui::LayoutControl<CButtonST>(&options, qn::ui::kIdOk)->click();
    });
    EXPECT_EQ(GetProfileInt("", "User controls color", 0), 0x445566);
}

TEST_F(OptionsDialogTest, LinePatternAndFadingFollowTheirControls)
{
    auto w = OpenWindow();
    Run(*w, [&](COptionsDlg& options) {
        options.findChild<QSlider*>()->setValue(12);
        options.OnCommand(COptionsDlg::kIdLineSlider);
        const int fade = g_fadeInterface;
        qn::ui::LayoutControl<CButtonST>(&options, COptionsDlg::kIdFadeButton)->click();
        EXPECT_EQ(g_fadeInterface, fade ? 0 : 1);
        qn::ui::LayoutControl<CButtonST>(&options, qn::ui::kIdCancel)->click();
        EXPECT_EQ(g_fadeInterface, fade);
    });
    // The line pattern is kept at once; Cancel does not take it back.
    EXPECT_EQ(GetProfileInt("", "Linear interface", 0), 12);
}

} // namespace
