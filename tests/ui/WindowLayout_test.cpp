/*
 * Checks that CreateLayoutControls builds one widget per table row, in table order, with the row's
 * identifier, place and text. Rectangles are converted from dialog units or pixels according to
 * the window's font. A Custom row is built by the caller's callback, and LayoutControl and
 * FindControl look the widgets up by identifier afterwards. The pixel dialog creates its controls
 * in the constructor and anchors them in OnInitDialog, then the test checks that they follow their
 * anchors as the dialog grows.
 */
#include "testutil/TempSettings.h"
#include "ui/BitmapView.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/DialogUnits.h"
#include "ui/EditControls.h"
#include "ui/IconSlider.h"
#include "ui/ToolDlg.h"
#include "ui/WindowLayout.h"

#include <QPlainTextEdit>
#include <algorithm>
#include <gtest/gtest.h>

using namespace qn::ui;

namespace {

qn::test::TempSettings g_settings;

// One row per kind of control. Each rectangle is x, y, width and height in dialog units, and the
// Custom row is made by the test's callback.
constexpr SControlLayout kDialogControls[] = {
    { .id = kIdOk, .kind = ControlKind::Button, .rect = { 75, 112, 58, 14 }, .text = "Apply" },
    { .id = 1001, .kind = ControlKind::Static, .rect = { 10, 22, 53, 8 }, .text = "Frames:" },
    { .id = 1002, .kind = ControlKind::MultiLineEdit, .rect = { 9, 45, 186, 22 } },
    { .id = 1003, .kind = ControlKind::Edit, .rect = { 9, 70, 40, 12 } },
    { .id = 1004, .kind = ControlKind::HorizontalSlider, .rect = { 9, 90, 100, 10 } },
    { .id = 1005, .kind = ControlKind::Custom, .rect = { 120, 90, 50, 10 } },
    { .id = kIdCaption, .kind = ControlKind::Caption, .rect = { 5, 5, 195, 11 }, .text = "Title" },
};
// 206 by 132 dialog units, which the first test expects to be 309 by 215 pixels at the default
// font.
constexpr SWindowLayout kDialogLayout { LayoutUnits::DialogUnits, { 206, 132 }, kDialogControls };

// A window laid out in pixels that grows: one control stretches, one follows the corner, one
// keeps the base's place.
constexpr SControlLayout kPixelControls[] = {
    { 10, ControlKind::Static, { 5, 5, 50, 20 } },
    { 11, ControlKind::Static, { 5, 30, 290, 100 }, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT },
    { 12, ControlKind::Button, { 230, 160, 60, 30 }, ANCHOR_BOTTOM_RIGHT, ANCHOR_NONE },
    { 13, ControlKind::Static, { 5, 160, 100, 30 }, SIZE { 0, 100 }, SIZE { 50, 100 } },
};
// Growing from 300 by 200 to 400 by 260 shows each rule. Row 10, with no anchors given, stays put.
// Row 11, anchored at 0 and 100 percent, stretches by 100 and 60. Row 12 moves by those amounts.
// Row 13's right edge sits at 50 percent, so it moves 50 while the left edge stays, and the row
// drops 60.
constexpr SWindowLayout kPixelLayout { LayoutUnits::Pixels, { 300, 200 }, kPixelControls };

class PixelDialog : public CResizableDialog
{
public:
    PixelDialog()
    {
        // Sized to the table's base before the controls are made, so the window starts at 300 by
        // 200.
        resize(kPixelLayout.PixelSize(this));
        CreateLayoutControls(this, kPixelLayout);
    }
    bool OnInitDialog() override
    {
        CResizableDialog::OnInitDialog();
        // Anchors are set after the base class's set-up, once the controls stand at their table
        // places.
        AnchorLayoutControls(*this, kPixelLayout);
        return true;
    }
    // Fixed at 96 by 96, so placement does not depend on the screen's DPI.
    PackedDpi CurrentWindowDpi() const override { return PackDpi(96, 96); }
};

} // namespace

TEST(WindowLayout, MakesEachKindInTableOrderWithItsIdentifierPlaceAndText)
{
    QWidget window;
    int customCalls = 0;
    // Only the Custom row reaches the callback, and CreateLayoutControls makes the other kinds
    // itself.
    CreateLayoutControls(&window, kDialogLayout, [&](const SControlLayout& row) -> QWidget* {
        ++customCalls;
        EXPECT_EQ(row.id, 1005);
        return new QWidget(&window);
    });
    EXPECT_EQ(customCalls, 1);
    EXPECT_EQ(kDialogLayout.PixelSize(&window), QSize(309, 215));
    // Made in table order: the children's order is the tab order.
    QList<QWidget*> made = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(made.size(), qsizetype(std::size(kDialogControls)));
    for (size_t i = 0; i < std::size(kDialogControls); ++i) {
        const SControlLayout& row = kDialogControls[i];
        SCOPED_TRACE(row.id);
        EXPECT_EQ(ControlId(made[qsizetype(i)]), row.id);
        // Each row's rectangle converted to pixels through CDialogUnits.
        QRect expected = CDialogUnits().Rect(row.rect.x, row.rect.y, row.rect.width, row.rect.height);
        // A label is at least one line of its font high.
        if (row.kind == ControlKind::Static)
            expected.setHeight(std::max(expected.height(), made[qsizetype(i)]->fontMetrics().height()));
        EXPECT_EQ(made[qsizetype(i)]->geometry(), expected);
    }
    EXPECT_EQ(LayoutControl<CButtonST>(&window, kIdOk)->text(), "Apply");
    EXPECT_EQ(LayoutControl<CTranspStatic>(&window, 1001)->text(), "Frames:");
    auto* edit = LayoutControl<QPlainTextEdit>(&window, 1002);
    ASSERT_NE(edit, nullptr);
    // The multi-line edit does not wrap, and Tab moves focus out of it instead of typing.
    EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_TRUE(edit->tabChangesFocus());
    EXPECT_NE(LayoutControl<CEditEx>(&window, 1003), nullptr);
    EXPECT_EQ(LayoutControl<CIconSlider>(&window, 1004)->orientation(), Qt::Horizontal);
    EXPECT_EQ(LayoutControl<CCaptionControl>(&window, kIdCaption)->text(), "Title");
    // Find returns the row for an identifier, and null for one the table lacks.
    EXPECT_EQ(kDialogLayout.Find(1003)->kind, ControlKind::Edit);
    EXPECT_EQ(kDialogLayout.Find(4242), nullptr);
}

TEST(WindowLayout, PixelRowsStandWhereTheTableSaysAndFollowTheirAnchors)
{
    PixelDialog dialog;
    dialog.show();
    auto at = [&](int id) { return FindControl(&dialog, id)->geometry(); };
    EXPECT_EQ(at(10), QRect(5, 5, 50, 20));
    EXPECT_EQ(at(12), QRect(230, 160, 60, 30));
    dialog.resize(400, 260);
    // After growing by 100 and 60, row 11 goes from 290 by 100 to 390 by 160, row 12 moves from
    // 230, 160 to 330, 220, and row 13 widens by 50 and drops to 220.
    EXPECT_EQ(at(10), QRect(5, 5, 50, 20));
    EXPECT_EQ(at(11), QRect(5, 30, 390, 160));
    EXPECT_EQ(at(12), QRect(330, 220, 60, 30));
    EXPECT_EQ(at(13), QRect(5, 220, 150, 30));
}

// The same tables at a font a quarter larger: every place and size grows with it, in dialog units
// and in pixels alike.
TEST(WindowLayout, GrowsWithTheWindowsFont)
{
    QWidget window;
    QFont larger = window.font();
    // A pixel size a quarter larger, rounded down by integer division.
    larger.setPixelSize(QFontInfo(window.font()).pixelSize() * 5 / 4);
    window.setFont(larger);
    CreateLayoutControls(&window, kDialogLayout, [&](const SControlLayout&) { return new QWidget(&window); });
    const QSize dialog = kDialogLayout.PixelSize(&window);
    // The allowance is a twentieth of the base size, for rounding in the unit conversion.
    EXPECT_NEAR(dialog.width(), 309 * 5 / 4, 309 / 20);
    EXPECT_NEAR(dialog.height(), 215 * 5 / 4, 215 / 20);
    const QRect apply = LayoutControl<CButtonST>(&window, kIdOk)->geometry();
    EXPECT_NEAR(apply.width(), CDialogUnits().ToPixelsX(58) * 5 / 4, 3);
    EXPECT_NEAR(apply.height(), CDialogUnits().ToPixelsY(14) * 5 / 4, 2);
    // The pixel table grows with the font too, from 300 by 200 to about 375 by 250.
    const QSize pixels = kPixelLayout.PixelSize(&window);
    EXPECT_NEAR(pixels.width(), 300 * 5 / 4, 300 / 20);
    EXPECT_NEAR(pixels.height(), 200 * 5 / 4, 200 / 20);
}
