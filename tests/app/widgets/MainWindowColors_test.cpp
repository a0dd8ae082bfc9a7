/*
 * Drives a full main window from the fixture to check that the colour toolbar, the menu, the fill
 * panel and the matte button keep the canvas, the document and the saved profile in step. Each
 * test installs a FixedPicker, so any colour pick answers 0x00336699 at once with no dialog. Menu
 * items are found by Item in the menu bar under the menu placeholder, and are fired with trigger.
 */
#include "app/CommandIds.h"
#include "app/QuindelDlg.h"
#include "app/widgets/MainWindowFixture.h"
#include "app/widgets/MenuActions.h"
#include "app/widgets/ToolWindows.h"
#include "canvas/ImagePaintArea.h"
#include "canvas/widgets/ColorToolbar.h"
#include "canvas/widgets/FillPropDlg.h"
#include "canvas/widgets/ImagePaintAreaWidget.h"
#include "image/ColorValue.h"
#include "platform/AppProfile.h"
#include "ui/ColorButton.h"
#include "ui/ColorSelectorST.h"
#include "ui/ControlId.h"
#include "ui/GdiPaint.h"
#include "ui/IconSlider.h"
#include "ui/Ports.h"

#include <QApplication>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace qn::app;

namespace {

// Replaces the interactive colour picker: the widget, position and starting colour are ignored and
// answer is returned.
class FixedPicker : public qn::ui::ColourPicker
{
public:
    COLORREF PickColour(QWidget*, QPoint, COLORREF) override { return answer; }
    COLORREF answer = 0x00336699;
};

class MainWindowColorsTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Installed after the base set-up and cleared again in TearDown, so this picker, a member
        // of the fixture, is in place only while its own test runs.
        qn::ui::SetColourPicker(&picker);
    }
    void TearDown() override { qn::ui::SetColourPicker(nullptr); }

    static QAction* Item(CQuindelDlgWidget& w, int command)
    {
        QMenuBar* bar = qn::ui::FindControl(&w, kIdMenuPlaceholder)->findChild<QMenuBar*>();
        // Gives nullptr when no menu bar is found under the placeholder.
        return bar ? OpenedAction(bar, command) : nullptr;
    }

    FixedPicker picker;
};

} // namespace

TEST_F(MainWindowColorsTest, TheToolbarsSwatchesShowTheCanvasColoursAndItsMenuItemsReachIt)
{
    auto w = OpenWindow();
    CColorToolbar* toolbar = w->ColorToolbar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(toolbar->isVisible());
    CImagePaintArea& area = w->Canvas()->Area();
    area.SetFirstColor(0xFF102030);
    w->UpdateColorInfo();
    // The canvas keeps 0xFF102030. The swatch face holds it with red and blue swapped, and its
    // label lists the channels in decimal: 0x10, 0x20 and 0x30 give "16 32 48".
    EXPECT_EQ(toolbar->Swatch(CColorToolbar::kIdFirstSwatch)->GetFaceColor(), SwapRedBlue(0x102030));
    EXPECT_EQ(toolbar->Swatch(CColorToolbar::kIdFirstSwatch)->text(), "16 32 48");

    QAction* transparent = Item(*w, kCmdTranspFirstColor);
    ASSERT_TRUE(transparent && transparent->isEnabled());
    transparent->trigger();
    // Making the first colour transparent zeroes its alpha, and the swatch then reads "Transp"
    // instead of channel values.
    EXPECT_EQ(area.GetFirstAlpha(), 0);
    EXPECT_EQ(toolbar->Swatch(CColorToolbar::kIdFirstSwatch)->text(), "Transp");
    EXPECT_EQ(toolbar->Slider(false)->value(), 255);

    QAction* history = Item(*w, kCmdHistoryColors);
    ASSERT_TRUE(history && history->isEnabled());
    EXPECT_TRUE(history->isChecked());
    history->trigger();
    EXPECT_FALSE(toolbar->HistoryRowsShown());
    EXPECT_FALSE(Item(*w, kCmdHistoryColors)->isChecked());

    Item(*w, kCmdCanvasBackgroundColor)->trigger();
    // The picker's answer 0x00336699 reaches the background colour and its swatch with no swap.
    EXPECT_EQ(area.GetBackgroundColor(), 0x00336699u);
    EXPECT_EQ(toolbar->Swatch(CColorToolbar::kIdBackgroundSwatch)->GetFaceColor(), 0x00336699u);
}

TEST_F(MainWindowColorsTest, APickInTheColourFieldTurnsGradientFillOffThroughTheFillPanel)
{
    auto w = OpenWindow();
    CColorToolbar* toolbar = w->ColorToolbar();
    auto* fill = static_cast<CFillPropDlg*>(w->ToolWindows().Get(EToolWindow::FillOptions));
    ASSERT_TRUE(toolbar && fill);
    CImagePaintArea& area = w->Canvas()->Area();
    Item(*w, kCmdGradientFill)->trigger();
    ASSERT_TRUE(fill->GradientFillOn());

    // A pick in the field is simulated: its left colour is set and then the field's command is
    // sent directly.
    toolbar->Field()->m_leftColor.SetColorRef(qn::ui::Rgb(1, 2, 3));
    toolbar->OnCommand(CColorToolbar::kIdField);
    EXPECT_FALSE(fill->GradientFillOn()) << "the panel's switch is released";
    EXPECT_EQ(area.GetPaintSettings().fillKind, 0);
    EXPECT_FALSE(Item(*w, kCmdGradientFill)->isChecked());
    fill->OnReverseColors();
    // Reversing the panel's colours afterwards must not switch the gradient back on. The mask
    // drops the alpha byte, so only the colour channels of Rgb(1, 2, 3) are compared.
    EXPECT_EQ(area.GetPaintSettings().fillKind, 0) << "a later change in the panel keeps the fill solid";
    EXPECT_EQ(area.GetFirstColor() & 0xFFFFFFu, 0x010203u);
}

TEST_F(MainWindowColorsTest, TheMatteButtonSetsTheMatteColourAndItIsKept)
{
    auto w = OpenWindow();
    auto* matte = qobject_cast<CColorButton*>(qn::ui::FindControl(w.get(), kIdMatteButton));
    ASSERT_NE(matte, nullptr);
    EXPECT_EQ(matte->GetFaceColor(), 0xDDDDDDu) << "the default matte colour";
    matte->OnClicked();
    QApplication::processEvents();
    // The picker's 0x00336699 is stored in the document with red and blue swapped and full alpha,
    // as 0xFF996633. The profile below keeps the picker's form.
    EXPECT_EQ(w->Document().GetMatteColor(), 0xFF996633u);
    // The window is exited and destroyed before the profile is read.
    Exit(*w);
    w.reset();
    EXPECT_EQ(unsigned(GetProfileInt("", "Matte color", 0)), 0x00336699u);
}

// After every mouse action on the canvas the colour toolbar's field shows the first brush
// colour and keeps it among its recent colours; after a pick with the colour picker it shows
// the colour picked.
TEST_F(MainWindowColorsTest, AClickOnTheCanvasPutsTheFirstBrushColourInTheField)
{
    auto w = OpenWindow();
    CColorToolbar* toolbar = w->ColorToolbar();
    ASSERT_NE(toolbar, nullptr);
    ASSERT_TRUE(toolbar->HistoryRowsShown());
    CImagePaintArea& area = w->Canvas()->Area();
    const POINT origin = area.ImageOrigin();
    const int scale = int(area.GetScale());
    // This is the centre of image pixel (0, 0) on screen. With a scale of 4, the click lands 2
    // screen pixels right of and below the image origin.
    const QPoint firstPixel(origin.x + scale / 2, origin.y + scale / 2);
    auto click = [&] {
        QTest::mouseClick(w->Canvas(), Qt::LeftButton, {}, firstPixel);
        QApplication::processEvents();
    };

    w->SelectTool(TOOL_PEN);
    area.SetFirstColor(0xFF102030);
    click();
    EXPECT_EQ(toolbar->Field()->m_leftColor.GetColorRef(), SwapRedBlue(0x102030u));
    EXPECT_EQ(toolbar->Field()->GetHistoryArray()[0], SwapRedBlue(0x102030u));

    // Pixel (0, 0), under the click, gets a new colour for the picker tool to read.
    w->Document().GetCurrentImage()->SetPixel(0, 0, 0xFF405060);
    w->SelectTool(TOOL_PICK_COLOR);
    click();
    EXPECT_EQ(area.GetFirstColor(), 0xFF405060u);
    EXPECT_EQ(toolbar->Field()->m_leftColor.GetColorRef(), SwapRedBlue(0x405060u));
    EXPECT_EQ(toolbar->Field()->GetHistoryArray()[0], SwapRedBlue(0x405060u));
    // The earlier pen colour moves down to the second history slot.
    EXPECT_EQ(toolbar->Field()->GetHistoryArray()[1], SwapRedBlue(0x102030u));
}
