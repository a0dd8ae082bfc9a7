/*
 * Tests CColourPopupXP as a widget: opening, hovering, clicking, keys, the hex and component
 * edits, the eyedropper, placement on screen, and the compact form with its colour dialog. The
 * fixture swaps in a FixedSampler for screen reads and a ScriptedRunner for modal loops, so
 * PickModal runs the scripted user actions in place and returns at once; TearDown removes both
 * again. Open builds a popup for the Color toolbar section and records its change, accept and
 * cancel signals in the fixture's vectors, which the tests compare against. Settings go to a
 * TempSettings, so the history and mode the popup writes can be read back with GetProfileInt.
 */
#include "platform/AppProfile.h"
#include "tests/ui/ColourPopupInput.h"
#include "testutil/TempSettings.h"
#include "ui/ColorSelectorST.h"
#include "ui/ColourPopupXP.h"
#include "ui/EditControls.h"
#include "ui/GdiPaint.h"
#include "ui/Ports.h"
#include "ui/ScreenSampler.h"

#include <QApplication>
#include <QColorDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace qn::ui;
using qn::test::CellCentre;
using qn::test::Click;
using qn::test::Key;
using qn::test::Mouse;

namespace {

constexpr const char* kSection = "Color toolbar";
constexpr int kRedCell = 40;
constexpr COLORREF kRed = 0x0000FF;

class FixedSampler : public ScreenSampler
{
public:
    // Gives the same colour for any point, so a sample taken off the popup has a known result.
    std::optional<COLORREF> ColorAt(QPoint) override { return colour; }
    COLORREF colour = 0x336699;
};

// Runs the popup's loop as a user would: whatever `user` does, then the popup must have ended.
class ScriptedRunner : public ModalRunner
{
public:
    // No event loop runs: the script acts, then the dialog's result is returned as it stands.
    int RunModal(QDialog& dialog) override
    {
        ++runs;
        // With no script, the run returns straight away.
        if (user)
            user();
        return dialog.result();
    }
    std::function<void()> user;
    int runs = 0;
};

class ColourPopupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetColourPopupShared();
        // Both are fixture members, so TearDown must uninstall them before they are destroyed.
        SetScreenSampler(&sampler);
        SetModalRunner(&runner);
        owner.resize(60, 20);
        owner.show();
    }
    void TearDown() override
    {
        SetScreenSampler(nullptr);
        SetModalRunner(nullptr);
        ResetColourPopupShared();
    }

    std::unique_ptr<CColourPopupXP> Open(COLORREF colour, QPoint at = QPoint(50, 50))
    {
        auto popup = std::make_unique<CColourPopupXP>(
            at, colour, 0, &owner, "", g_colourCustomText, g_colourHistoryText, kSection);
        // Anything the constructor itself emits happens before these connections are made and is
        // not recorded.
        QObject::connect(
            popup.get(), &CColourPopupXP::SelChange, [this](COLORREF c) { changes.push_back(c); });
        QObject::connect(popup.get(), &CColourPopupXP::SelEndOk, [this](COLORREF c) { ok.push_back(c); });
        QObject::connect(
            popup.get(), &CColourPopupXP::SelEndCancel, [this](COLORREF c) { cancelled.push_back(c); });
        return popup;
    }
    static COLORREF FieldColour(const CColourPopupXP& popup)
    {
        // Only the low 24 bits of the field's left colour are returned.
        CColorValue v = popup.Field()->m_leftColor;
        return v.GetColorRef() & 0xFFFFFF;
    }

    qn::test::TempSettings settings;
    FixedSampler sampler;
    ScriptedRunner runner;
    QWidget owner;
    std::vector<COLORREF> changes, ok, cancelled;
};

} // namespace

TEST_F(ColourPopupTest, OpeningFramesTheCellHoldingTheColour)
{
    // The slot is set both in memory and under the section the popup opens with, so either source
    // gives 0x445566.
    g_colourHistory[2] = 0x445566;
    WriteProfileInt(kSection, "HISTORY_COLOR_2", 0x445566);
    struct Case
    {
        COLORREF colour;
        int chosen;
    };
    // A history colour frames its slot, white frames cell 63, and a colour found nowhere frames
    // the custom cell; in each case the field starts at the colour itself.
    for (Case c : { Case { 0x445566, 2 }, Case { 0xFFFFFF, 63 }, Case { 0x010203, kCellCustom } }) {
        auto popup = Open(c.colour);
        EXPECT_EQ(popup->ChosenCell(), c.chosen) << std::hex << c.colour;
        EXPECT_EQ(FieldColour(*popup), c.colour);
    }
}

TEST_F(ColourPopupTest, HoveringACellReportsItsColourAndTheGapReportsTheInitialOne)
{
    auto popup = Open(0x010203);
    // Reports from opening are dropped, so only the hover's reports are compared.
    changes.clear();
    Mouse(popup.get(), QEvent::MouseMove, CellCentre(*popup, kRedCell), Qt::NoButton);
    EXPECT_EQ(popup->HotCell(), kRedCell);
    EXPECT_EQ(changes, std::vector<COLORREF> { kRed });
    const RECT last = GetCellRect(popup->Layout(), 23);
    // Just below the last history cell lies the gap: no cell is hot, the initial colour is
    // reported again, and CurrentColour gives 0xFFFFFFFF.
    Mouse(popup.get(), QEvent::MouseMove, QPoint(last.left + 5, last.bottom + popup->Layout().margin + 1),
        Qt::NoButton);
    EXPECT_EQ(popup->HotCell(), kCellNone);
    EXPECT_EQ(changes.back(), 0x010203u);
    EXPECT_EQ(popup->CurrentColour(), 0xFFFFFFFFu);
}

TEST_F(ColourPopupTest, ClickingANamedColourAcceptsItAndPickModalAnswersIt)
{
    auto popup = Open(0x010203);
    // The click runs inside the runner, as it would during the modal loop.
    runner.user = [&] { Click(popup.get(), CellCentre(*popup, kRedCell)); };
    EXPECT_EQ(popup->PickModal(), kRed);
    // PickModal runs the loop exactly once.
    EXPECT_EQ(runner.runs, 1);
    EXPECT_EQ(ok, std::vector<COLORREF> { kRed });
    EXPECT_EQ(g_colourHistory[0], kEmptyHistorySlot) << "a named colour outside the history is not recorded";
}

TEST_F(ColourPopupTest, EscapeCancelsWithTheInitialColour)
{
    auto popup = Open(0x010203);
    runner.user = [&] { Key(popup.get(), Qt::Key_Escape); };
    // On cancel PickModal gives kNoColour, while the cancel signal still carries the colour the
    // popup opened with.
    EXPECT_EQ(popup->PickModal(), kNoColour);
    EXPECT_EQ(cancelled, std::vector<COLORREF> { 0x010203 });
    EXPECT_TRUE(ok.empty());
}

TEST_F(ColourPopupTest, AColourComposedInTheFieldIsAcceptedWithOkAndEntersTheHistory)
{
    auto popup = Open(0x010203);
    // Typing in the hex edit updates the field at once.
    popup->HexEdit()->setText("FF8000");
    EXPECT_EQ(FieldColour(*popup), Rgb(255, 128, 0));
    // Return in the hex edit accepts the field's colour.
    runner.user = [&] { Key(popup->HexEdit(), Qt::Key_Return); };
    EXPECT_EQ(popup->PickModal(), Rgb(255, 128, 0));
    EXPECT_EQ(g_colourHistory[0], Rgb(255, 128, 0));
    // Rgb(255, 128, 0) is the COLORREF 0x0080FF; it is written under HISTORY_COLOR_0 while the
    // popup still exists.
    EXPECT_EQ(GetProfileInt(kSection, "HISTORY_COLOR_0", 0), int(Rgb(255, 128, 0))) << "stored at once";
}

TEST_F(ColourPopupTest, TheHexAndComponentFieldsFollowEachOtherInBothModes)
{
    auto popup = Open(0x000000);
    EXPECT_EQ(popup->ModeButton()->text(), "HLS") << "the button names the mode it switches to";
    popup->HexEdit()->setText("FF8000");
    auto components = [&] {
        return popup->ComponentEdit(0)->text() + " " + popup->ComponentEdit(1)->text() + " "
            + popup->ComponentEdit(2)->text();
    };
    EXPECT_EQ(components(), "255 128 0");
    // A four-character text leaves both the components and the field as they were.
    popup->HexEdit()->setText("FF80");
    EXPECT_EQ(components(), "255 128 0") << "only six characters are read";
    EXPECT_EQ(FieldColour(*popup), Rgb(255, 128, 0));

    // Mode 1 is HLS: hue in degrees, then lightness and saturation in percent, so orange (255,
    // 128, 0) reads 30, 50, 100.
    popup->ModeButton()->click();
    EXPECT_EQ(popup->ColourMode(), 1);
    EXPECT_EQ(popup->ModeButton()->text(), "RGB");
    EXPECT_EQ(popup->ComponentLabel(0)->text(), "H");
    EXPECT_EQ(components(), "30 50 100");
    // Lowering lightness from 50 to 25 halves the channels, giving 804000 (red 128, green 64);
    // editing a component makes the custom cell hot.
    popup->ComponentEdit(1)->setText("25");
    EXPECT_EQ(popup->HexEdit()->text(), "804000");
    EXPECT_EQ(popup->HotCell(), kCellCustom);

    // The text is typed rather than set, so the edit's input rules apply; ".5" is appended to the
    // existing "30".
    QTest::keyClicks(popup->ComponentEdit(0), ".5");
    EXPECT_EQ(popup->ComponentEdit(0)->text(), "30.5") << "HLS mode takes decimals";
    popup->ModeButton()->click();
    popup->ComponentEdit(0)->clear();
    QTest::keyClicks(popup->ComponentEdit(0), "1.5");
    EXPECT_EQ(popup->ComponentEdit(0)->text(), "15") << "RGB mode takes digits only";
    popup->ComponentEdit(0)->clear();
    // 300 lies beyond the 0 to 255 range of a channel.
    QTest::keyClicks(popup->ComponentEdit(0), "300");
    // In a COLORREF the low byte is red, the component being edited.
    EXPECT_EQ(FieldColour(*popup) & 0xFF, 255u) << "clamped";
}

TEST_F(ColourPopupTest, TheModeSurvivesIntoTheNextPopup)
{
    {
        auto popup = Open(0);
        popup->ModeButton()->click();
        // Closing with Escape is what stores the mode.
        Key(popup.get(), Qt::Key_Escape);
    }
    EXPECT_EQ(GetProfileInt(kSection, "COLOR_MODE", -1), 1);
    auto next = Open(0);
    EXPECT_EQ(next->ColourMode(), 1);
    EXPECT_EQ(next->ModeButton()->text(), "RGB");
}

TEST_F(ColourPopupTest, LeftShiftOrTheRightButtonLoadsACellIntoTheFieldWithoutClosing)
{
    auto popup = Open(0x010203);
    // A Shift-left click loads red into the field without ending; a right click on cell 24, the
    // first named colour (black), does the same.
    Click(popup.get(), CellCentre(*popup, kRedCell), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_FALSE(popup->HasEnded());
    EXPECT_EQ(FieldColour(*popup), kRed);
    Click(popup.get(), CellCentre(*popup, 24), Qt::RightButton);
    EXPECT_FALSE(popup->HasEnded());
    EXPECT_EQ(FieldColour(*popup), 0x000000u);

    // The native values of this event mark it as the right Shift key; after it, a Shift-left click
    // behaves as a plain click and accepts.
    QKeyEvent rightShift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, 62, 0xFFE2, 0);
    QApplication::sendEvent(popup.get(), &rightShift);
    Click(popup.get(), CellCentre(*popup, kRedCell), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(popup->HasEnded()) << "the right Shift key is an ordinary click";
    EXPECT_EQ(ok, std::vector<COLORREF> { kRed });
}

TEST_F(ColourPopupTest, ArrowKeysAndSpaceChooseFromTheKeyboard)
{
    auto popup = Open(0x010203);
    Key(popup.get(), Qt::Key_Space);
    EXPECT_EQ(ok, std::vector<COLORREF> { 0x010203 }) << "Space with no hot cell accepts the field's colour";

    auto second = Open(0x010203);
    // With the hot cell on the eyedropper, Down goes to cell 0 and Up goes back.
    second->ChangeSelection(kCellEyedropper);
    Key(second.get(), Qt::Key_Down);
    EXPECT_EQ(second->HotCell(), 0);
    Key(second.get(), Qt::Key_Up);
    EXPECT_EQ(second->HotCell(), kCellEyedropper);
    // From the last cell, Right goes to the custom cell.
    second->ChangeSelection(63);
    Key(second.get(), Qt::Key_Right);
    EXPECT_EQ(second->HotCell(), kCellCustom);
}

TEST_F(ColourPopupTest, TheEyedropperSamplesTheScreenAndTheFieldAndCanBeCancelled)
{
    auto popup = Open(0x010203);
    // Clicking the eyedropper cell starts a pick, which keeps the popup open.
    Click(popup.get(), CellCentre(*popup, kCellEyedropper));
    ASSERT_TRUE(popup->IsPicking());
    // A point far off the popup is read through the FixedSampler.
    popup->SampleAt(QPoint(-500, -500));
    EXPECT_EQ(FieldColour(*popup), 0x336699u);
    Key(popup.get(), Qt::Key_Escape);
    EXPECT_FALSE(popup->IsPicking());
    EXPECT_FALSE(popup->HasEnded()) << "Escape ends the pick, not the popup";
    EXPECT_EQ(FieldColour(*popup), 0x010203u);

    // Over the popup's own field the colour comes from the position, at lightness 0.5.
    Click(popup.get(), CellCentre(*popup, kCellEyedropper));
    CColorSelectorST* field = popup->Field();
    popup->SampleAt(field->mapToGlobal(QPoint(1, 1)));
    CColorValue picked = field->m_leftColor;
    // At the field's top-left corner the hue is 0.
    EXPECT_NEAR(picked.GetHue(), 0, 1e-9);
    EXPECT_DOUBLE_EQ(picked.GetLightness(), 0.5);
    // A middle-button release on the field ends the pick and restores the colour from before it.
    Mouse(field, QEvent::MouseButtonRelease, QPoint(1, 1), Qt::MiddleButton);
    EXPECT_FALSE(popup->IsPicking());
    EXPECT_EQ(FieldColour(*popup), 0x010203u) << "the middle button cancels";

    Click(popup.get(), CellCentre(*popup, kCellEyedropper));
    // No move came before this release, so nothing was sampled and the field still holds the
    // initial colour.
    Mouse(popup.get(), QEvent::MouseButtonRelease, QPoint(-100, -100), Qt::LeftButton);
    EXPECT_FALSE(popup->HasEnded()) << "a click where the colour did not change keeps the popup open";

    Click(popup.get(), CellCentre(*popup, kCellEyedropper));
    // The move samples 0x336699; the release then accepts it and ends the popup.
    Mouse(popup.get(), QEvent::MouseMove, QPoint(-100, -100), Qt::NoButton);
    Mouse(popup.get(), QEvent::MouseButtonRelease, QPoint(-100, -100), Qt::LeftButton);
    EXPECT_TRUE(popup->HasEnded());
    EXPECT_EQ(ok, std::vector<COLORREF> { 0x336699 });
}

TEST_F(ColourPopupTest, ThePopupOpensInsideTheAvailableAreaOfItsScreen)
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // Opened 5 pixels inside the bottom-right corner, the popup has to move left and up to fit.
    auto popup = Open(0, work.bottomRight() - QPoint(5, 5));
    EXPECT_TRUE(work.contains(popup->geometry()))
        << "popup " << popup->geometry().x() << "," << popup->geometry().y();
}

namespace {

// Answers the colour dialog behind the compact form's custom cell.
class ColourDialogRunner : public ModalRunner
{
public:
    int RunModal(QDialog& dialog) override
    {
        // Only a QColorDialog is answered; any other dialog is rejected without being counted.
        auto* colours = qobject_cast<QColorDialog*>(&dialog);
        if (!colours)
            return QDialog::Rejected;
        ++runs;
        // What the dialog opened with is recorded before anything is changed.
        shownCustom3 = ToColorRef(QColorDialog::customColor(3));
        shownColour = ToColorRef(colours->currentColor());
        // Custom colour 5 is changed so the test can see it stored afterwards, whether the dialog
        // is accepted or not.
        QColorDialog::setCustomColor(5, QColor(1, 2, 3));
        // An answer of kNoColour plays a user who cancels.
        if (answer == kNoColour) {
            dialog.reject();
        } else {
            colours->setCurrentColor(ToQColor(answer));
            dialog.accept();
        }
        return dialog.result();
    }
    COLORREF answer = kNoColour;
    COLORREF shownCustom3 = 0;
    COLORREF shownColour = 0;
    int runs = 0;
};

} // namespace

TEST_F(ColourPopupTest, TheCompactFormOffersTheColourDialogWithTheStoredCustomColours)
{
    ColourDialogRunner dialogs;
    // Replaces the fixture's runner; TearDown still uninstalls it.
    SetModalRunner(&dialogs);
    SetColourCustomText("Other ...");
    // Stored custom colour 3 should be handed on to the dialog.
    WriteProfileInt(kSection, "CUSTOM_COLOR_3", 0x0000AA);
    struct SCase
    {
        COLORREF answer;
        std::vector<COLORREF> ok, cancelled;
    };
    const SCase cases[] = {
        { Rgb(0x10, 0x20, 0x30), { Rgb(0x10, 0x20, 0x30) }, {} },
        { kNoColour, {}, { 0x123456 } },
    };
    for (const SCase& c : cases) {
        ok.clear();
        cancelled.clear();
        dialogs.answer = c.answer;
        CColourPopupXP popup;
        // Calling SetExpanded(false) before Create gives the compact form.
        popup.SetExpanded(false);
        QObject::connect(&popup, &CColourPopupXP::SelEndOk, [this](COLORREF v) { ok.push_back(v); });
        QObject::connect(
            &popup, &CColourPopupXP::SelEndCancel, [this](COLORREF v) { cancelled.push_back(v); });
        ASSERT_TRUE(
            popup.Create(QPoint(50, 50), 0x123456, 0, &owner, "", g_colourCustomText, "History", kSection));
        // The compact popup is as wide as its palette, with no hex edit and a hidden field.
        EXPECT_EQ(popup.Layout().paletteWidth, kCompactPaletteWidth);
        EXPECT_EQ(popup.width(), popup.Layout().width) << "the palette alone";
        EXPECT_EQ(popup.HexEdit(), nullptr);
        EXPECT_FALSE(popup.Field()->isVisible());
        EXPECT_EQ(popup.ChosenCell(), kCellCustom) << "a colour found nowhere frames the custom text's cell";
        // The custom cell is hit near the left edge, at x 20, just below its top.
        EXPECT_EQ(HitTestCell(popup.Layout(), POINT { 20, popup.Layout().custom.top + 5 }, popup.Rules()),
            kCellCustom);

        // Clicking the custom cell runs the colour dialog through the runner and ends the popup
        // whatever the answer.
        Click(&popup, CellCentre(popup, kCellCustom));
        EXPECT_TRUE(popup.HasEnded());
        EXPECT_EQ(dialogs.shownColour, 0x123456u);
        EXPECT_EQ(dialogs.shownCustom3, 0x0000AAu);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(cancelled, c.cancelled);
        // QColor(1, 2, 3) is stored as COLORREF 0x030201; slot 0, never set, reads back as
        // 0xFFFFFF.
        EXPECT_EQ(GetProfileInt(kSection, "CUSTOM_COLOR_5", 0), 0x030201) << "kept, OK or Cancel";
        EXPECT_EQ(GetProfileInt(kSection, "CUSTOM_COLOR_0", 0), 0xFFFFFF);
    }
    // One dialog ran per case.
    EXPECT_EQ(dialogs.runs, 2);
    // The accepted dialog colour reaches the history.
    EXPECT_EQ(g_colourHistory[0], Rgb(0x10, 0x20, 0x30)) << "the dialog's colour is recorded";
}

TEST_F(ColourPopupTest, TheCompactFormWithoutACustomTextHasNoCustomCell)
{
    CColourPopupXP popup;
    popup.SetExpanded(false);
    // An empty custom text removes the custom cell.
    ASSERT_TRUE(popup.Create(QPoint(50, 50), 0x123456, 0, &owner, "", "", "History", kSection));
    EXPECT_FALSE(popup.Rules().hasCustom);
    // 0x123456 is found nowhere, so no cell is framed.
    EXPECT_EQ(popup.ChosenCell(), kCellNone);
    const RECT last = GetCellRect(popup.Layout(), g_colourCellCount - 1);
    // The popup ends less than one cell's height below the last palette cell.
    EXPECT_LT(popup.height() - last.bottom, popup.Layout().cell) << "nothing below the palette";
    EXPECT_FALSE(popup.Create(QPoint(50, 50), 0, 0, &owner, "", "", "History", kSection)) << "created once";
}
