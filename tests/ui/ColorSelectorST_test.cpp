/*
 * Drives a CColorSelectorST inside a RecordingDialog with synthetic mouse events and checks three
 * things: which colour each click or drag gives, where picks land in the shared g_selectorColors
 * table, and how many commands reach the dialog. SetUp resets the table, places the control at 162
 * by 164 with both kinds of swatch rows shown, and shows the dialog. TearDown clears the shared
 * history array and resets the table again, so no test leaves state behind. In that table, indexes
 * 0 to 7 are presets shown on the third row, and recent colours start at index 16, which is the
 * front.
 */
#include "platform/AppProfile.h"
#include "tests/ui/RecordingDialog.h"
#include "testutil/TempSettings.h"
#include "ui/ColorSelectorST.h"
#include "ui/ControlId.h"
#include "ui/GdiPaint.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace qn::ui;
using qn::test::RecordingDialog;

namespace {

constexpr int kFieldId = 1060;

class ColorSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The table is global, so it is restored before each test as well as after.
        ResetSelectorColors();
        field = new CColorSelectorST(&dialog);
        SetControlId(field, kFieldId);
        // 162 by 164 gives eight 20-pixel columns and, below the field, four 16-pixel rows in the
        // bottom 64 pixels; every cell point in these tests is worked out from these sizes.
        field->setGeometry(0, 0, 162, 164);
        field->ShowHistoryRows(true);
        field->ShowPresetRows(true);
        dialog.resize(200, 200);
        dialog.show();
    }
    void TearDown() override
    {
        CColorSelectorST::SetSharedHistoryArray(nullptr);
        ResetSelectorColors();
    }

    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held)
    {
        // The global position is mapped from the widget point so both agree; `held` is the button
        // state during the event, separate from the button that changed.
        QMouseEvent event(type, QPointF(p), QPointF(field->mapToGlobal(p)), button, held, Qt::NoModifier);
        QApplication::sendEvent(field, &event);
    }
    void Click(QPoint p, Qt::MouseButton button)
    {
        Mouse(QEvent::MouseButtonPress, p, button, button);
        // The release carries no held buttons, as a real release would.
        Mouse(QEvent::MouseButtonRelease, p, button, Qt::NoButton);
    }
    size_t Commands()
    {
        // Posted notifications are delivered first, then the list is emptied, so each call counts
        // only what arrived since the previous one.
        QApplication::processEvents();
        return std::exchange(dialog.commands, {}).size();
    }

    RecordingDialog dialog;
    CColorSelectorST* field = nullptr;
};

} // namespace

TEST_F(ColorSelectorTest, ARightClickOnARowCellTakesExactlyThePaintedColour)
{
    // The left colour is set to a value no row holds, so any change to it would be visible.
    field->SetColor(0x112233, false, false);
    // Rows: 64 pixels at the bottom, four rows of 16; the third row holds presets 0 to 7.
    const QPoint cell(5 * 20 + 10, 164 - 64 + 2 * 16 + 8);
    // The image is taken before the click, so the expected colour is the one that was on screen.
    const QImage shown = field->grab().toImage();
    Click(cell, Qt::RightButton);
    // Only the low 24 bits are compared; the top byte of the stored value is not part of the
    // colour.
    EXPECT_EQ(field->m_rightColor.GetColorRef() & 0xFFFFFF, ToColorRef(shown.pixelColor(cell)));
    EXPECT_EQ(field->m_rightColor.GetColorRef() & 0xFFFFFF, g_selectorColors[5]);
    EXPECT_EQ(field->m_leftColor.GetColorRef() & 0xFFFFFF, 0x112233u) << "the left colour stays";
    // A press and release together send a single command.
    EXPECT_EQ(Commands(), 1u);
}

TEST_F(ColorSelectorTest, ALeftClickOnARecentColourMovesItToTheFront)
{
    const COLORREF recent4 = g_selectorColors[20];
    // Column 4 of the first recent row (y = 100 + 8 = 108) is table index 20, that is 16 plus the
    // column.
    Click(QPoint(4 * 20 + 10, 164 - 64 + 8), Qt::LeftButton);
    EXPECT_EQ(field->m_leftColor.GetColorRef() & 0xFFFFFF, recent4);
    // Picking it moves it to index 16, the front.
    EXPECT_EQ(g_selectorColors[16], recent4);
    const COLORREF front = g_selectorColors[16];
    // Column 3 of the third row is preset index 3.
    Click(QPoint(3 * 20 + 10, 164 - 64 + 2 * 16 + 8), Qt::LeftButton);
    EXPECT_EQ(g_selectorColors[16], front) << "a preset is not recorded";
}

TEST_F(ColorSelectorTest, ADragStartedOnTheFieldKeepsToItsEdgeAndReportsEachMove)
{
    field->SetColor(0x000000, false, false);
    // The press lands inside the field, so the later move stays a drag on the field even though
    // (400, -50) lies outside the control.
    Mouse(QEvent::MouseButtonPress, { 10, 10 }, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, { 400, -50 }, Qt::NoButton, Qt::LeftButton);
    // An x past the right edge is held at the field's last column, hence a hue above 350.
    EXPECT_GT(field->m_leftColor.GetHue(), 350.0) << "the right end of the field, not the strip";
    EXPECT_DOUBLE_EQ(field->m_leftColor.GetSaturation(), 1.0);
    EXPECT_DOUBLE_EQ(field->m_leftColor.GetLightness(), 0.5) << "black takes on the hue";
    Mouse(QEvent::MouseButtonRelease, { 400, -50 }, Qt::LeftButton, Qt::NoButton);
    // Press, move and release together deliver two commands.
    EXPECT_EQ(Commands(), 2u);
    EXPECT_EQ(g_selectorColors[16], field->m_leftColor.GetColorRef() & 0xFFFFFF) << "recorded on release";
}

TEST_F(ColorSelectorTest, TheColoursGoToTheSectionWhenTheControlGoes)
{
    qn::test::TempSettings settings;
    // Loading the section sets the left colour to the front recent colour, index 16.
    field->LoadHistory("Color toolbar");
    EXPECT_EQ(field->m_leftColor.GetColorRef() & 0xFFFFFF, g_selectorColors[16]);
    // COLORREF 0x0000FF has red in its low byte; it is written out as RRGGBB text, FF0000.
    g_selectorColors[31] = 0x0000FF;
    // Deleting the control is what writes the table to the section.
    delete field;
    field = nullptr;
    EXPECT_EQ(GetProfileString("Color toolbar", "History color 31", ""), "FF0000");
}

TEST_F(ColorSelectorTest, SetHlsSetsTheLeftColourAndRecordsItOnRequest)
{
    // The arguments are hue, lightness, saturation, then two flags; with both flags true the
    // colour is also put at the front of the recent colours.
    field->SetHls(120, 0.25, 1, true, true);
    CColorValue expected;
    expected.SetHls(120, 0.25, 1);
    EXPECT_EQ(field->m_leftColor.GetColorRef(), expected.GetColorRef());
    EXPECT_EQ(g_selectorColors[16], expected.GetColorRef() & 0xFFFFFF);
    field->SetHls(240, 0.5, 1, false, false);
    // Hue 240 at lightness 0.5 and full saturation is pure blue, Rgb(0, 0, 255).
    EXPECT_EQ(field->m_leftColor.GetColorRef() & 0xFFFFFF, Rgb(0, 0, 255));
    EXPECT_EQ(g_selectorColors[16], expected.GetColorRef() & 0xFFFFFF) << "not recorded";
}

TEST_F(ColorSelectorTest, TheRecentRowsShowTheOwnThenTheSharedThenTheBuiltInColours)
{
    // The own and shared arrays hold distinct colours, so each painted pixel tells which source is
    // shown.
    std::array<COLORREF, 16> own {}, shared {};
    own.fill(0x0000AA);
    shared.fill(0x00BB00);
    // A second control that never gets an own array shows what the shared setting alone gives.
    CColorSelectorST other(&dialog);
    const COLORREF builtIn = g_selectorColors[20];
    struct SCase
    {
        const COLORREF* own;
        const COLORREF* shared;
        COLORREF field; // what this control shows and picks
        COLORREF other; // what a control without its own shows
    };
    // The order of precedence is own array, else shared array, else the table's built-in recent
    // colours.
    const SCase cases[] = {
        { nullptr, nullptr, builtIn, builtIn },
        { nullptr, shared.data(), 0x00BB00, 0x00BB00 },
        { own.data(), shared.data(), 0x0000AA, 0x00BB00 },
        { own.data(), nullptr, 0x0000AA, builtIn },
    };
    const QPoint recent4(4 * 20 + 10, 164 - 64 + 8);
    for (const SCase& c : cases) {
        field->SetHistoryArray(c.own);
        CColorSelectorST::SetSharedHistoryArray(c.shared);
        EXPECT_EQ(ToColorRef(field->grab().toImage().pixelColor(recent4)), c.field);
        // Index 4 is the fifth recent colour, the one at column 4 of the first row.
        EXPECT_EQ(other.GetHistoryArray()[4], c.other);
        // A right-click pick returns the same colour that was painted.
        Click(recent4, Qt::RightButton);
        EXPECT_EQ(field->m_rightColor.GetColorRef() & 0xFFFFFF, c.field);
    }
    // Both pointers are cleared before the local arrays go out of scope, so neither this control
    // nor the static setting is left pointing at them.
    field->SetHistoryArray(nullptr);
    CColorSelectorST::SetSharedHistoryArray(nullptr);
    EXPECT_EQ(own[0], 0x0000AAu) << "the arrays are only read";
    EXPECT_EQ(shared[0], 0x00BB00u);
}

TEST_F(ColorSelectorTest, TheLastPickSaysWhichButtonMadeIt)
{
    const QPoint preset(2 * 20 + 10, 164 - 64 + 2 * 16 + 8);
    // Right, left, right: each pick overwrites the flag, so both changes are exercised.
    for (Qt::MouseButton button : { Qt::RightButton, Qt::LeftButton, Qt::RightButton }) {
        Click(preset, button);
        EXPECT_EQ(field->LastPickWasRight(), button == Qt::RightButton);
    }
    // A left press on the field counts as a pick too and clears the flag that the last right click
    // set.
    Mouse(QEvent::MouseButtonPress, { 10, 10 }, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(field->LastPickWasRight()) << "a drag on the field with the left button";
    Mouse(QEvent::MouseButtonRelease, { 10, 10 }, Qt::LeftButton, Qt::NoButton);
}
