/*
 * Tests the options dialog. Colour schemes are resolved against a button face, and user colours
 * map into the scheme's order. The remaining tests open the dialog from a real main window and
 * check three things: scheme and border choices show at once, Cancel restores them and OK stores
 * them in the profile. User colours apply at once only under the User defined scheme, which is the
 * list's last row. The line slider is stored immediately, the fade setting is toggled and undone
 * by Cancel, and the user colours reach the buttons, sliders and previews of the main window and
 * its tool windows. FixedPicker replaces the global colour picker while it lives, so colour
 * buttons get a known colour without a real picker dialog. Run opens the dialog through
 * kCmdOptions and hands it to a callback inside the scripted runner.
 */
#include "app/CommandIds.h"
#include "app/widgets/IconsViewWidget.h"
#include "app/widgets/MainWindowFixture.h"
#include "app/widgets/OptionsDlg.h"
#include "app/widgets/ToolWindows.h"
#include "canvas/widgets/ColorToolbar.h"
#include "canvas/widgets/FillPropDlg.h"
#include "canvas/widgets/ToolOptionPanels.h"
#include "effects/widgets/EffectsTools.h"
#include "platform/AppProfile.h"
#include "ui/ButtonST.h"
#include "ui/ColorButton.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/FakeMainWindow.h"
#include "ui/GdiPaint.h"
#include "ui/IconSlider.h"
#include "ui/Ports.h"
#include "ui/PreviewBitmap.h"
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
    // Only scheme indexes 0, 1, 2, 3 and 6 are checked, each against the same grey face.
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
    // User colours come in the order controls, on controls, top, bottom, toolbar, on toolbar,
    // middle. The scheme order puts toolbar and on toolbar third and fourth, so {1,…,7} becomes
    // {1,2,5,6,3,4,7}.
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
    // Every pick returns the fixed colour, whatever widget, point or current colour is passed.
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
        // An ASSERT inside the lambda returns only from the lambda, leaving ran false;
        // EXPECT_TRUE(ran) then reports it.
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
    // Written before the window opens, so the window starts from this colour, as the assertion
    // below confirms.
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
        // Escape cancels; the checks after it require both live changes to be undone and the
        // profile left untouched.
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
    // Aqua's top colour, the same value as scheme 3's top in the table above.
    EXPECT_EQ(GetProfileInt("", "Top color", 0), 0xEAEAEA);
    std::vector<uint8_t> style;
    ASSERT_TRUE(GetProfileBinary("", "Buttons style", style));
    EXPECT_EQ(style.size(), kButtonStyleBytes);
    // The border style is stored as a blob of kButtonStyleBytes that decodes back to the chosen
    // preset.
    EXPECT_TRUE(ButtonStyleFromBytes(style.data(), style.size()) == g_buttonStylePresets[6].style);
}

TEST_F(OptionsDialogTest, UserColoursApplyAtOnceOnlyUnderUserDefined)
{
    auto w = OpenWindow();
    FixedPicker picker(0x334455);
    Run(*w, [&](COptionsDlg& options) {
        options.SchemeList()->setCurrentRow(3); // Aqua
        // Under Aqua the picked colour only enters the dialog's values; the window keeps the
        // scheme's colour.
        options.OnCommand(COptionsDlg::kUserColorIds[0]);
        EXPECT_EQ(options.Values().user[0], 0x334455u);
        EXPECT_EQ(w->InterfaceColors().controls, 0xFFCFA4u);
        options.SchemeList()->setCurrentRow(options.SchemeList()->count() - 1); // User defined
        EXPECT_EQ(w->InterfaceColors().controls, 0x334455u);
        // A second picker takes over for this pick. Under User defined, the new colour reaches the
        // window at once.
        FixedPicker again(0x445566);
        options.OnCommand(COptionsDlg::kUserColorIds[0]);
        EXPECT_EQ(w->InterfaceColors().controls, 0x445566u);
        qn::ui::LayoutControl<CButtonST>(&options, qn::ui::kIdOk)->click();
    });
    EXPECT_EQ(GetProfileInt("", "User controls color", 0), 0x445566);
}

TEST_F(OptionsDialogTest, LinePatternAndFadingFollowTheirControls)
{
    WriteProfileInt("", "Linear interface", 5);
    auto w = OpenWindow();
    // Finds the first QSlider child of the dialog, which these tests treat as the line slider.
    auto moveLines = [](COptionsDlg& options, int contrast) {
        options.findChild<QSlider*>()->setValue(contrast);
        options.OnCommand(COptionsDlg::kIdLineSlider);
        // Backgrounds read it as they paint, so it is stored at once.
        EXPECT_EQ(GetProfileInt("", "Linear interface", 0), contrast);
    };
    Run(*w, [&](COptionsDlg& options) {
        moveLines(options, 12);
        const int fade = g_fadeInterface;
        qn::ui::LayoutControl<CButtonST>(&options, COptionsDlg::kIdFadeButton)->click();
        EXPECT_EQ(g_fadeInterface, fade ? 0 : 1);
        // Cancel undoes the fade toggle and also puts the line pattern back to 5, although the
        // slider wrote 12 at once.
        qn::ui::LayoutControl<CButtonST>(&options, qn::ui::kIdCancel)->click();
        EXPECT_EQ(g_fadeInterface, fade);
    });
    EXPECT_EQ(GetProfileInt("", "Linear interface", 0), 5);

    Run(*w, [&](COptionsDlg& options) {
        // The slider reopens at 5, showing that the cancelled 12 did not survive.
        EXPECT_EQ(options.findChild<QSlider*>()->value(), 5);
        moveLines(options, 12);
        qn::ui::LayoutControl<CButtonST>(&options, qn::ui::kIdOk)->click();
    });
    EXPECT_EQ(GetProfileInt("", "Linear interface", 0), 12);
}

TEST_F(OptionsDialogTest, EveryColouredPartTakesItsOwnColourAndKeepsItAfterOk)
{
    auto w = OpenWindow();
    // Tool 1 makes the tool options window a pen panel, which the cast check below requires.
    w->SelectTool(1); // the pen, whose panel has the shape buttons
    qn::app::CToolWindows& tools = w->ToolWindows();
    QWidget* effects = tools.Get(qn::app::EToolWindow::EffectsToolbar);
    QWidget* pen = tools.Get(qn::app::EToolWindow::ToolOptions);
    auto* colours = static_cast<CColorToolbar*>(tools.Get(qn::app::EToolWindow::ColorToolbar));
    auto* fill = static_cast<CFillPropDlg*>(tools.Get(qn::app::EToolWindow::FillOptions));
    ASSERT_TRUE(effects && qobject_cast<CPenOptDlg*>(pen) && colours && fill);
    // Taken before any scheme change, to show that a colour swatch is not repainted with interface
    // colours.
    const COLORREF stop = fill->StopColorButton()->GetFaceColor();

    // User colours in their order: controls, on controls, top, bottom, toolbar, on toolbar, middle.
    const SUserColors user { 0x102030, 0x112131, 0x122232, 0x132333, 0x405060, 0x415161, 0x708090 };
    const COLORREF controls = user[0], onControls = user[1], toolbar = user[4], onToolbar = user[5],
                   middle = user[6];
    Run(*w, [&](COptionsDlg& options) {
        for (int n = 0; n < int(user.size()); ++n)
            options.SetUserColor(n, user[size_t(n)]);
        options.SchemeList()->setCurrentRow(options.SchemeList()->count() - 1); // User defined
        qn::ui::LayoutControl<CButtonST>(&options, qn::ui::kIdOk)->click();
    });

    struct SButtonCase
    {
        const char* what;
        QWidget* window;
        int id;
        COLORREF face;
        COLORREF hot;
    };
    // In each window, some buttons take the toolbar pair and others the controls pair, so every
    // window is checked once for each pair.
    const SButtonCase buttons[] = {
        { "main window's open button", w.get(), qn::app::kIdOpenButton, toolbar, onToolbar },
        { "main window's type button", w.get(), qn::app::kIdTypeButton, controls, onControls },
        { "effects panel's blur", effects, CEffectsTools::kIdBlur, toolbar, onToolbar },
        { "effects panel's other effects", effects, CEffectsTools::kIdOther, controls, onControls },
        { "pen panel's round shape", pen, CPenOptDlg::kIdRound, toolbar, onToolbar },
        { "pen panel's pin", pen, kIdPanelPin, controls, onControls },
        { "colour toolbar's first opaque", colours, CColorToolbar::kIdFirstOpaque, toolbar, onToolbar },
        { "colour toolbar's pin", colours, CColorToolbar::kIdPin, controls, onControls },
        { "fill panel's reverse", fill, CFillPropDlg::kIdReverse, toolbar, onToolbar },
        { "fill panel's use gradient", fill, CFillPropDlg::kIdUseGradient, controls, onControls },
    };
    for (const SButtonCase& c : buttons) {
        auto* button = qobject_cast<CButtonST*>(qn::ui::FindControl(c.window, c.id));
        ASSERT_NE(button, nullptr) << c.what;
        EXPECT_EQ(button->GetFaceColor(), c.face) << c.what;
        EXPECT_EQ(button->GetHotFaceColor(), c.hot) << c.what;
    }
    EXPECT_EQ(colours->Slider(false)->m_channelColor, middle) << "the colour toolbar's slider";
    EXPECT_EQ(w->Strip()->Model().m_frameColor, middle) << "the strip's frame";
    auto* preview = qobject_cast<CPreviewBitmap*>(qn::ui::FindControl(w.get(), qn::app::kIdAniPreview));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->m_backgroundColor, controls) << "the animated preview's background";
    // With no image it shows that colour, not a button face.
    EXPECT_EQ(preview->grab().toImage().pixelColor(3, 3), qn::ui::ToQColor(controls));
    EXPECT_EQ(fill->StopColorButton()->GetFaceColor(), stop) << "a colour swatch keeps its colour";
}

} // namespace
