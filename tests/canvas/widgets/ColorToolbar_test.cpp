/*
 * Drives CColorToolbar against a fake host, a fake colour picker and a fake screen sampler.
 * FakeHost counts colour-info updates, canvas redraws and gradient stops, and reports the canvas
 * top-left as (300, 200). FakePicker records where each popup opens and answers a preset colour,
 * where kNoColour acts as a dismissed popup. FakeSampler returns a fixed screen colour. The
 * fixture resets settings and selector colours and installs the fakes before building the toolbar,
 * then undoes this in reverse order. The tests cover the alpha sliders, the transparent and opaque
 * commands, field picks, swatch-drag sampling, the background popup and the row switches.
 */
#include "canvas/ImagePaintArea.h"
#include "canvas/widgets/ColorToolbar.h"
#include "tests/canvas/FakeCanvasHost.h"
#include "testutil/TempSettings.h"
#include "ui/ButtonStyle.h"
#include "ui/ColorButton.h"
#include "ui/ColorField.h"
#include "ui/ColorSelectorST.h"
#include "ui/GdiPaint.h"
#include "ui/IconSlider.h"
#include "ui/Ports.h"
#include "ui/ScreenSampler.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace qn::ui;

namespace {

// `canvas` is declared before `area`, so it is constructed first and `area(&canvas)` gets a built
// object; reordering these members would break that.
class FakeHost : public CColorToolbarHost
{
public:
    FakeHost()
        : area(&canvas)
    {
    }
    CImagePaintArea& PaintArea() override { return area; }
    void UpdateColorInfo() override { ++updates; }
    void RedrawCanvas() override { ++redraws; }
    // A fixed position lets the background test expect the popup at (310, 210).
    QPoint CanvasTopLeft() const override { return QPoint(300, 200); }
    void StopGradientFill() override { ++gradientStops; }

    qn::test::FakeCanvasHost canvas;
    CImagePaintArea area;
    int updates = 0;
    int redraws = 0;
    int gradientStops = 0;
};

class FakePicker : public ColourPicker
{
public:
    // The current colour is ignored; the caller always gets `answer`, and the call is counted.
    COLORREF PickColour(QWidget*, QPoint at, COLORREF) override
    {
        ++opened;
        where = at;
        return answer;
    }
    // Left at kNoColour, every popup behaves as dismissed.
    COLORREF answer = kNoColour;
    QPoint where;
    int opened = 0;
};

class FakeSampler : public ScreenSampler
{
public:
    std::optional<COLORREF> ColorAt(QPoint) override { return colour; }
    // In the canvas's order this is 0xFF0AC81E once made opaque: 0x0A = 10, 0xC8 = 200, 0x1E = 30.
    COLORREF colour = Rgb(10, 200, 30);
};

class ColorToolbarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetInterfaceSettings();
        ResetSelectorColors();
        // Both fakes are installed before the toolbar is built, so it never sees the real picker
        // or sampler.
        SetColourPicker(&picker);
        SetScreenSampler(&sampler);
        // A fresh profile: first colour opaque black, second transparent white.
        host.area.SetFirstColor(0xFF000000);
        host.area.SetSecondColor(0x00FFFFFF);
        toolbar = std::make_unique<CColorToolbar>(&host);
        toolbar->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The toolbar goes first, then the fakes are removed, the reverse of SetUp.
        toolbar.reset();
        SetColourPicker(nullptr);
        SetScreenSampler(nullptr);
        ResetSelectorColors();
    }
    void Mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons held,
        Qt::MouseButton button = Qt::LeftButton)
    {
        // Local and global positions are both given, the global one mapped from the widget, and
        // queued events run before the test checks anything.
        QMouseEvent event(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
        QApplication::processEvents();
    }

    // Declared first, so the settings outlive the host, the fakes and the toolbar built on them.
    qn::test::TempSettings settings;
    FakeHost host;
    FakePicker picker;
    FakeSampler sampler;
    std::unique_ptr<CColorToolbar> toolbar;
};

} // namespace

TEST_F(ColorToolbarTest, AFreshProfileShowsTheFirstColourOpaqueAndTheSecondTransparent)
{
    // The sliders show transparency, 255 minus alpha: 0 for the opaque first colour and 255 for
    // the transparent second one.
    EXPECT_EQ(toolbar->Slider(false)->value(), 0);
    EXPECT_EQ(toolbar->Slider(true)->value(), 255);
    EXPECT_TRUE(toolbar->HistoryRowsShown());
    EXPECT_TRUE(toolbar->StandardRowsShown());
}

TEST_F(ColorToolbarTest, TransparentThenOpaqueKeepsTheColourAndSlidersSetTheAlpha)
{
    host.area.SetFirstColor(0xFF123456);
    toolbar->OnCommand(CColorToolbar::kIdFirstTransparent);
    EXPECT_EQ(host.area.GetFirstColor(), 0x00123456u);
    EXPECT_EQ(toolbar->Slider(false)->value(), 255);
    toolbar->OnCommand(CColorToolbar::kIdFirstOpaque);
    EXPECT_EQ(host.area.GetFirstColor(), 0xFF123456u);
    EXPECT_EQ(toolbar->Slider(false)->value(), 0);

    toolbar->Slider(true)->setValue(128);
    toolbar->OnCommand(CColorToolbar::kIdSecondSlider);
    // A slider value of 128 gives alpha 255 - 128 = 127.
    EXPECT_EQ(host.area.GetSecondAlpha(), 127);
    EXPECT_EQ(host.redraws, 0) << "without a selection the canvas is not redrawn";
    EXPECT_GE(host.updates, 3);
}

TEST_F(ColorToolbarTest, ShowingTheCanvasColoursMovesTheSlidersQuietly)
{
    host.area.SetSecondAlpha(55);
    // Second alpha 55 puts its slider at 255 - 55 = 200; the swatches take the given face colour
    // and text.
    toolbar->ShowColors({ 0x0000FF, "255 0 0" }, { 0xFFFFFF, "Transp" }, { 0xC0C0C0, "192 192 192" });
    EXPECT_EQ(toolbar->Slider(true)->value(), 200);
    EXPECT_EQ(toolbar->Swatch(CColorToolbar::kIdFirstSwatch)->GetFaceColor(), 0x0000FFu);
    EXPECT_EQ(toolbar->Swatch(CColorToolbar::kIdSecondSwatch)->text(), "Transp");
    const int updates = host.updates;
    QApplication::processEvents();
    EXPECT_EQ(host.updates, updates) << "no command comes back from a slider set from the canvas";
}

TEST_F(ColorToolbarTest, PickingInTheFieldSetsTheBrushAndTurnsGradientFillOff)
{
    toolbar->Field()->m_leftColor.SetColorRef(Rgb(1, 2, 3));
    toolbar->Field()->m_rightColor.SetColorRef(Rgb(4, 5, 6));
    toolbar->OnCommand(CColorToolbar::kIdField);
    // COLORREF Rgb(1, 2, 3) arrives with red in bits 16-23 and keeps the 0xFF alpha the first
    // colour already had.
    EXPECT_EQ(host.area.GetFirstColor(), 0xFF010203u) << "alpha kept";
    EXPECT_EQ(host.area.GetSecondColor(), 0x00FFFFFFu) << "the left pick leaves the second colour";
    EXPECT_EQ(host.gradientStops, 0);
    SPaintSettings paint = host.area.GetPaintSettings();
    // With the fresh fill kind a field pick stops no gradient; with fillKind 3 it calls
    // StopGradientFill once.
    paint.fillKind = 3;
    host.area.SetPaintSettings(paint);
    toolbar->OnCommand(CColorToolbar::kIdField);
    EXPECT_EQ(host.gradientStops, 1);
}

TEST_F(ColorToolbarTest, DraggingFromASwatchChangesTheBrushLiveAndOnlyTheReleaseIsRecorded)
{
    CColorButton* swatch = toolbar->Swatch(CColorToolbar::kIdFirstSwatch);
    // Entry 16 of g_selectorColors must not change while dragging and must take the sampled colour
    // on release.
    const COLORREF newest = g_selectorColors[16];
    Mouse(swatch, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton);
    // Moving 40 pixels left of the swatch while held samples the screen through FakeSampler.
    Mouse(swatch, QEvent::MouseMove, QPoint(-40, 3), Qt::LeftButton);
    EXPECT_EQ(host.area.GetFirstColor(), 0xFF0AC81Eu) << "live";
    EXPECT_EQ(g_selectorColors[16], newest);
    Mouse(swatch, QEvent::MouseButtonRelease, QPoint(-40, 3), Qt::NoButton);
    EXPECT_EQ(g_selectorColors[16], Rgb(10, 200, 30));
}

TEST_F(ColorToolbarTest, TheBackgroundPopupOpensBesideTheCanvasAndACancelChangesNothing)
{
    const COLORREF before = host.area.GetBackgroundColor();
    toolbar->OnEditAreaBackgroundColor();
    // The popup opens 10 pixels right of and below the canvas top-left at (300, 200); its
    // kNoColour answer leaves the background alone and causes no redraw.
    EXPECT_EQ(picker.where, QPoint(310, 210));
    EXPECT_EQ(host.area.GetBackgroundColor(), before);
    EXPECT_EQ(host.redraws, 0);
    picker.answer = Rgb(9, 8, 7);
    toolbar->OnEditAreaBackgroundColor();
    EXPECT_EQ(host.area.GetBackgroundColor(), Rgb(9, 8, 7));
    EXPECT_EQ(host.redraws, 1);
}

TEST_F(ColorToolbarTest, AClickOnTheBackgroundSwatchOpensOnePopupAndTakesItsColour)
{
    CColorButton* swatch = toolbar->Swatch(CColorToolbar::kIdBackgroundSwatch);
    picker.answer = Rgb(200, 0, 0);
    // A full press and release counts as one click, so exactly one popup opens.
    Mouse(swatch, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton);
    Mouse(swatch, QEvent::MouseButtonRelease, QPoint(3, 3), Qt::NoButton);
    EXPECT_EQ(picker.opened, 1);
    EXPECT_EQ(picker.where, swatch->mapToGlobal(QPoint(0, swatch->height()))) << "under the swatch";
    EXPECT_EQ(host.area.GetBackgroundColor(), Rgb(200, 0, 0));
    EXPECT_EQ(swatch->GetFaceColor(), Rgb(200, 0, 0));
    EXPECT_EQ(host.redraws, 1);

    picker.answer = kNoColour;
    Mouse(swatch, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton);
    Mouse(swatch, QEvent::MouseButtonRelease, QPoint(3, 3), Qt::NoButton);
    EXPECT_EQ(picker.opened, 2);
    EXPECT_EQ(host.area.GetBackgroundColor(), Rgb(200, 0, 0)) << "a dismissed popup changes nothing";
}

TEST_F(ColorToolbarTest, AFieldPickChangesOnlyTheColourOfTheButtonThatPicked)
{
    CColorSelectorST* field = toolbar->Field();
    for (Qt::MouseButton button : { Qt::LeftButton, Qt::RightButton }) {
        host.area.SetFirstColor(0xFF112233);
        host.area.SetSecondColor(0x80445566);
        Mouse(field, QEvent::MouseButtonPress, QPoint(8, 8), button, button);
        Mouse(field, QEvent::MouseButtonRelease, QPoint(8, 8), Qt::NoButton, button);
        const bool left = button == Qt::LeftButton;
        CColorValue picked = left ? field->m_leftColor : field->m_rightColor;
        // The field holds COLORREFs, so red and blue are swapped into canvas order. A left pick
        // forces alpha 0xFF on the first colour, and a right pick keeps the 0x80 alpha of the
        // second.
        const uint32_t rgb = SwapRedBlue(picked.GetColorRef() & 0xFFFFFF);
        EXPECT_EQ(host.area.GetFirstColor(), left ? 0xFF000000 | rgb : 0xFF112233u) << "left: " << left;
        EXPECT_EQ(host.area.GetSecondColor(), left ? 0x80445566u : 0x80000000 | rgb) << "left: " << left;
    }
}

TEST_F(ColorToolbarTest, TheRowSwitchesShowAndHideTheFieldsRows)
{
    // Each call toggles its set of rows: history off, standard off, then history back on.
    toolbar->OnHistoryOfColors();
    EXPECT_FALSE(toolbar->HistoryRowsShown());
    toolbar->OnStandard16Colors();
    EXPECT_FALSE(toolbar->StandardRowsShown());
    toolbar->OnHistoryOfColors();
    EXPECT_TRUE(toolbar->HistoryRowsShown());
}
