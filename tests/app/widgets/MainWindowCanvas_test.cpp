#include "app/CommandIds.h"
#include "app/Globals.h"
#include "app/MainWindowSettings.h"
#include "app/QuindelDlg.h"
#include "app/commands/WindowCommands.h"
#include "app/widgets/IconsViewWidget.h"
#include "app/widgets/MainWindowFixture.h"
#include "app/widgets/MenuActions.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "app/widgets/ToolButtons.h"
#include "app/widgets/ToolWindows.h"
#include "canvas/widgets/ImagePaintAreaWidget.h"
#include "iconfiles/IconWriter.h"
#include "image/PaintOptions.h"
#include "platform/AppProfile.h"
#include "testutil/TempDir.h"
#include "testutil/TempSettings.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace qn::app;

namespace {

class MainWindowCanvasTest : public MainWindowFixture
{
protected:
    std::unique_ptr<CQuindelDlgWidget> Open() { return OpenWindow(); }

    // The largest whole zoom at which the image fits the canvas's client area.
    static double IntegerFit(CImagePaintArea& area)
    {
        const CPaintDib* image = area.GetImage();
        return std::min(
            (area.ClientWidth() - 1) / image->GetWidth(), (area.ClientHeight() - 1) / image->GetHeight());
    }

    void TearDown() override { ResetPaintingOptions(); }

    // A main-menu command as the user chooses it: its pull-down opens first, so the
    // item takes the state it shows then.
    static void Choose(CQuindelDlgWidget& w, int command)
    {
        QMenuBar* bar = qn::ui::FindControl(&w, kIdMenuPlaceholder)->findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
        QAction* action = OpenedAction(bar, command);
        ASSERT_NE(action, nullptr) << command;
        ASSERT_TRUE(action->isEnabled()) << command;
        action->trigger();
    }

    static void Click(CImagePaintArea& area, POINT imagePoint)
    {
        const POINT origin = area.ImageOrigin();
        const int scale = int(area.GetScale());
        const POINT p { origin.x + imagePoint.x * scale + scale / 2,
            origin.y + imagePoint.y * scale + scale / 2 };
        area.OnLButtonDown(kMouseLeft, p);
        area.OnLButtonUp(0, p);
    }

    // A wheel turn over a control that leaves it to the window, as the canvas does.
    static void Wheel(CQuindelDlgWidget& w, QWidget* over, int delta)
    {
        const QPointF at = QPointF(over->mapTo(&w, QPoint(over->width() / 2, over->height() / 2)));
        QWheelEvent event(at, w.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(&w, &event);
    }
};

TEST_F(MainWindowCanvasTest, CanvasShowsTheCurrentImageFittedAndRefitsWhenTheWindowGrows)
{
    auto w = Open();
    CImagePaintAreaWidget* canvas = w->Canvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(qn::ui::FindControl(w.get(), kIdCanvas), canvas);
    CImagePaintArea& area = canvas->Area();
    EXPECT_EQ(area.GetImage(), w->Document().GetCurrentImage());
    EXPECT_EQ(area.GetHistory(), w->Document().GetHistory(0));
    EXPECT_EQ(area.GetZoomLevel(), kZoomIntegerFit);
    // The view is the widget laid out, not a view of no size whose fit falls back to 1.
    EXPECT_GT(area.GetScale(), 1.0);
    EXPECT_EQ(area.GetScale(), IntegerFit(area));

    const double before = area.GetScale();
    w->resize(w->width() + 320, w->height() + 320);
    EXPECT_GT(area.GetScale(), before);
    EXPECT_EQ(area.GetScale(), IntegerFit(area));
}

TEST_F(MainWindowCanvasTest, SelectedAndReplacedImagesGoToTheCanvas)
{
    auto w = Open();
    CImagePaintArea& area = w->Canvas()->Area();
    CQuindelDlg& doc = w->Document();
    ASSERT_TRUE(doc.AddImage(16, 16, 32, nullptr, true));
    EXPECT_EQ(area.GetImage(), doc.GetImage(1));
    EXPECT_EQ(area.GetHistory(), doc.GetHistory(1));
    EXPECT_EQ(area.GetScale(), IntegerFit(area));
    doc.SelectImage(0);
    EXPECT_EQ(area.GetImage(), doc.GetImage(0));
    doc.NewDocument(kDocumentIcon);
    EXPECT_EQ(area.GetImage(), doc.GetCurrentImage());
}

TEST_F(MainWindowCanvasTest, StrokeOnTheCanvasMarksTheDocumentModified)
{
    auto w = Open();
    ASSERT_FALSE(w->Document().m_bModified);
    CImagePaintArea& area = w->Canvas()->Area();
    const POINT origin = area.ImageOrigin();
    const POINT inside { origin.x + 3, origin.y + 3 };
    area.OnLButtonDown(kMouseLeft, inside);
    area.OnLButtonUp(0, inside);
    EXPECT_TRUE(w->Document().m_bModified);
    EXPECT_EQ(w->Document().GetCurrentImage()->GetPixel(0, 0) >> 24, 0xFFu);
}

TEST_F(MainWindowCanvasTest, StoredToolColoursAndZoomComeBackAndGoBackOnClose)
{
    WriteProfileInt("", "Last tool", 18); // the fill tool
    WriteProfileInt("", "Zoom", 3);
    WriteProfileInt("", "Pen size", 5);
    WriteProfileInt("", "Last color", int(0xFF102030));
    WriteProfileInt("", "Transparency 2", 55);
    {
        auto w = Open();
        CImagePaintArea& area = w->Canvas()->Area();
        EXPECT_EQ(area.GetTool(), TOOL_FILL);
        EXPECT_EQ(area.GetZoomLevel(), 2);
        EXPECT_EQ(area.GetScale(), 2.0);
        EXPECT_EQ(area.GetPenSize(), 5);
        EXPECT_EQ(area.GetFirstColor(), 0xFF102030u);
        EXPECT_EQ(area.GetSecondAlpha(), 200);
        area.SetTool(TOOL_LINE);
        area.SetZoom(4);
        EXPECT_TRUE(Exit(*w));
    }
    EXPECT_EQ(GetProfileInt("", "Last tool", 0), 11);
    EXPECT_EQ(GetProfileInt("", "Zoom", 0), 5);
    EXPECT_EQ(GetProfileInt("", "Pen size", 0), 5);
    EXPECT_EQ(GetProfileInt("", "Transparency 2", 0), 55);
}

// Taking the remembered tool at start is no edit: the first Ctrl+Z finds nothing to undo, so
// the user's edit-area background, the tool and the untouched document stay as they were.
TEST_F(MainWindowCanvasTest, StartWithTheSelectToolLeavesNothingToUndo)
{
    WriteProfileInt("", "Last tool", kFirstToolButton + TOOL_SELECT);
    WriteProfileInt("", "Transp color", 0x00336699);
    {
        auto w = Open();
        CImagePaintArea& area = w->Canvas()->Area();
        ASSERT_EQ(area.GetTool(), TOOL_SELECT);
        ASSERT_EQ(area.GetBackgroundColor(), 0x00336699u);
        EXPECT_EQ(w->UndoButtons(), (SUndoButtons { false, false }));
        QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(area.GetBackgroundColor(), 0x00336699u);
        EXPECT_EQ(area.GetTool(), TOOL_SELECT);
        EXPECT_FALSE(w->Document().m_bModified);
        EXPECT_TRUE(Exit(*w));
    }
    EXPECT_EQ(GetProfileInt("", "Transp color", 0), 0x00336699);
}

TEST_F(MainWindowCanvasTest, ToolCommandsSelectTheToolAndRefreshTheColourReadoutsExceptThePicker)
{
    auto w = Open();
    CImagePaintArea& area = w->Canvas()->Area();
    EXPECT_EQ(w->ColorReadouts().first.text, "128 255 128");
    area.SetFirstColor(0xFF010203);
    Choose(*w, 32923); // Pick color
    EXPECT_EQ(area.GetTool(), TOOL_PICK_COLOR);
    EXPECT_EQ(w->ColorReadouts().first.text, "128 255 128");
    Choose(*w, 32911); // Line
    EXPECT_EQ(area.GetTool(), TOOL_LINE);
    EXPECT_EQ(w->ColorReadouts().first.text, "1 2 3");
}

TEST_F(MainWindowCanvasTest, ToolColumnButtonsSelectAndShowTheToolTheLocksAndTheSwitches)
{
    auto w = Open();
    CImagePaintArea& area = w->Canvas()->Area();
    EXPECT_TRUE(w->Button(kIdToolPen)->GetCheck());
    EXPECT_TRUE(w->Button(kIdAntiAliasingButton)->GetCheck());
    EXPECT_TRUE(w->Button(kIdTransparentModeButton)->GetCheck());
    QTest::mouseClick(w->Button(kIdToolFill), Qt::LeftButton);
    EXPECT_EQ(area.GetTool(), TOOL_FILL);
    EXPECT_TRUE(w->Button(kIdToolFill)->GetCheck());
    EXPECT_FALSE(w->Button(kIdToolPen)->GetCheck());
    // The hotspot tool has no button: none shows pressed.
    w->Document().SetDocumentType(kCmdTypeCursor);
    w->OnSetHotspot();
    for (const SToolColumnButton& b : ToolColumnButtons()) {
        if (ToolOfButton(b.id) >= 0) {
            EXPECT_FALSE(w->Button(b.id)->GetCheck()) << b.id;
        }
    }
    QTest::mouseClick(w->Button(kIdLockGreen), Qt::LeftButton);
    EXPECT_EQ(w->LockedChannels(), 0x0000FF00u);
    EXPECT_TRUE(w->Button(kIdLockGreen)->GetCheck());
    QTest::mouseClick(w->Button(kIdAntiAliasingButton), Qt::LeftButton);
    EXPECT_FALSE(g_antiAliasing);
    EXPECT_FALSE(w->Button(kIdAntiAliasingButton)->GetCheck());
}

TEST_F(MainWindowCanvasTest, DoubleClicksOnTheSelectButtonAndTheEraser)
{
    auto w = Open();
    CImagePaintArea& area = w->Canvas()->Area();
    const CPaintDib* image = w->Document().GetCurrentImage();
    Click(area, { 2, 2 });
    ASSERT_EQ(image->GetPixel(2, 2) >> 24, 0xFFu);
    // The first click finds no selection, so the double click selects the whole image.
    QTest::mouseClick(w->Button(kIdToolSelect), Qt::LeftButton);
    QTest::mouseDClick(w->Button(kIdToolSelect), Qt::LeftButton);
    EXPECT_EQ(area.GetTool(), TOOL_SELECT);
    EXPECT_TRUE(area.HasSelection());
    EXPECT_EQ(area.GetSelection().right, 32);
    // Clicked again with the selection and the select tool: the double click drops it.
    QTest::mouseClick(w->Button(kIdToolSelect), Qt::LeftButton);
    QTest::mouseDClick(w->Button(kIdToolSelect), Qt::LeftButton);
    EXPECT_FALSE(area.HasSelection());
    EXPECT_EQ(image->GetPixel(2, 2) >> 24, 0xFFu);
    // The eraser's double click clears the whole image.
    QTest::mouseClick(w->Button(kIdToolEraser), Qt::LeftButton);
    QTest::mouseDClick(w->Button(kIdToolEraser), Qt::LeftButton);
    EXPECT_EQ(area.GetTool(), TOOL_ERASER);
    EXPECT_EQ(image->GetPixel(2, 2) >> 24, 0u);
}

TEST_F(MainWindowCanvasTest, UndoAndRedoCommandsActOnTheCanvasAndFollowItsHistory)
{
    auto w = Open();
    CImagePaintArea& area = w->Canvas()->Area();
    const CPaintDib* image = w->Document().GetCurrentImage();
    EXPECT_EQ(w->UndoButtons(), (SUndoButtons { false, false }));
    Click(area, { 4, 5 });
    EXPECT_EQ(image->GetPixel(4, 5), 0xFF80FF80u);
    EXPECT_EQ(w->UndoButtons(), (SUndoButtons { true, false }));
    Choose(*w, 32879); // Undo
    EXPECT_EQ(image->GetPixel(4, 5) >> 24, 0u);
    EXPECT_EQ(w->UndoButtons(), (SUndoButtons { false, true }));
    Choose(*w, 32880); // Redo
    EXPECT_EQ(image->GetPixel(4, 5), 0xFF80FF80u);
    EXPECT_EQ(w->UndoButtons(), (SUndoButtons { true, false }));
    // The Undo and Redo buttons follow and act the same.
    EXPECT_TRUE(w->Button(kIdUndoButton)->isEnabled());
    EXPECT_FALSE(w->Button(kIdRedoButton)->isEnabled());
    QTest::mouseClick(w->Button(kIdUndoButton), Qt::LeftButton);
    EXPECT_EQ(image->GetPixel(4, 5) >> 24, 0u);
    EXPECT_FALSE(w->Button(kIdUndoButton)->isEnabled());
    EXPECT_TRUE(w->Button(kIdRedoButton)->isEnabled());
    // Another image brings its own history's states.
    ASSERT_TRUE(w->Document().AddImage(16, 16, 32, nullptr, true));
    EXPECT_EQ(w->UndoButtons(), (SUndoButtons { false, false }));
}

// Undo of a colour-format change shows the depth from before it again, with the colours.
TEST_F(MainWindowCanvasTest, UndoOfAColourFormatChangeBringsBackTheDepth)
{
    auto w = Open();
    w->Document().GetCurrentImage()->Fill(0xFF2080C0);
    const QString before = w->Button(kIdDepthButton)->text();
    w->Button(kIdDepthButton)->m_nMenuResult = kCmdDepth1;
    w->OnCommand(kIdDepthButton);
    ASSERT_NE(w->Button(kIdDepthButton)->text(), before);
    QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w->Button(kIdDepthButton)->text(), before);
    EXPECT_EQ(w->Document().GetImageDepth(0), 32u);
    EXPECT_EQ(w->Document().GetCurrentImage()->GetPixel(0, 0), 0xFF2080C0u);
}

TEST_F(MainWindowCanvasTest, ChannelLocksReachTheCanvasAndTheAlphaLockThePaintingLibrary)
{
    auto w = Open();
    Choose(*w, 33041); // red
    EXPECT_EQ(w->LockedChannels(), 0x00FF0000u);
    EXPECT_EQ(w->Canvas()->Area().GetLockedChannels(), 0x00FF0000u);
    EXPECT_EQ(g_lockedChannels, 0u);
    Choose(*w, 33044); // alpha
    EXPECT_EQ(w->Canvas()->Area().GetLockedChannels(), 0xFFFF0000u);
    EXPECT_EQ(g_lockedChannels, 0xFF000000u);
    Choose(*w, 33041);
    EXPECT_EQ(w->Canvas()->Area().GetLockedChannels(), 0xFF000000u);
    EXPECT_TRUE(Exit(*w));
    EXPECT_EQ(uint32_t(GetProfileInt("", "Locked channels", 0)), 0xFF000000u);
}

TEST_F(MainWindowCanvasTest, EffectAndFillCommandsChangeTheCanvasImageAndTheSizeButtonFollows)
{
    auto w = Open();
    ASSERT_TRUE(w->Document().AddImage(16, 24, 32, nullptr, true));
    const CPaintDib* image = w->Document().GetCurrentImage();
    CImagePaintArea& area = w->Canvas()->Area();
    Click(area, { 0, 0 });
    Choose(*w, 32896); // Rotate 90° CW
    EXPECT_EQ(image->GetWidth(), 24);
    EXPECT_EQ(image->GetPixel(23, 0), 0xFF80FF80u);
    EXPECT_EQ(w->Button(kIdSizeButton)->text(), "24 x 16");
    Choose(*w, 32879); // Undo
    EXPECT_EQ(w->Button(kIdSizeButton)->text(), "16 x 24");
    Choose(*w, 33024); // Invert
    EXPECT_EQ(image->GetPixel(0, 0), 0xFF7F007Fu);
    Choose(*w, 32922); // Clear all
    EXPECT_EQ(image->GetPixel(0, 0) >> 24, 0u);
}

// With transparent mode off a brush replaces what it covers by its own colour and alpha.
TEST_F(MainWindowCanvasTest, TransparentModeOffPaintsTheBrushAsItIs)
{
    auto w = Open();
    CImagePaintArea& area = w->Canvas()->Area();
    Choose(*w, kCmdToolLine);
    Choose(*w, kCmdTransparentMode);
    Choose(*w, kCmdAntiAliasing);
    area.FillImage(0xFF0000FF);
    area.SetFirstColor(0x80FF0000);
    const POINT origin = area.ImageOrigin();
    const int scale = int(area.GetScale());
    auto at = [&](int x, int y) { return POINT { origin.x + x * scale + scale / 2, origin.y + y * scale + scale / 2 }; };
    area.OnLButtonDown(kMouseLeft, at(1, 1));
    area.OnMouseMove(kMouseLeft, at(5, 1));
    area.OnLButtonUp(0, at(5, 1));
    EXPECT_EQ(w->Document().GetCurrentImage()->GetPixel(3, 1), 0x80FF0000u);
    EXPECT_EQ(w->Document().GetCurrentImage()->GetPixel(3, 3), 0xFF0000FFu);
}

TEST_F(MainWindowCanvasTest, PenSizeSliderAndPaintingSwitchesReachTheCanvasAndAreKept)
{
    {
        auto w = Open();
        CImagePaintArea& area = w->Canvas()->Area();
        auto* slider = static_cast<QSlider*>(qn::ui::FindControl(w.get(), kIdPenSizeSlider));
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->value(), 1);
        slider->setValue(6);
        EXPECT_EQ(area.GetPenSize(), 6);
        EXPECT_TRUE(area.GetPaintSettings().transparentMode);
        Choose(*w, 32905); // Transparent mode
        EXPECT_FALSE(area.GetPaintSettings().transparentMode);
        Choose(*w, 32904); // Anti-aliasing
        EXPECT_FALSE(g_antiAliasing);
        Choose(*w, 33039); // Grid on edit area
        EXPECT_TRUE(w->GridShown());
        EXPECT_TRUE(Exit(*w));
    }
    EXPECT_EQ(GetProfileInt("", "Pen size", 0), 6);
    EXPECT_EQ(GetProfileInt("", "Transparent mode", 1), 0);
    EXPECT_EQ(GetProfileInt("", "Anti-aliasing", 1), 0);
    EXPECT_EQ(GetProfileInt("", "Show grid", 0), 1);
}

TEST_F(MainWindowCanvasTest, WheelOverTheCanvasZoomsWithinTheLevelsAndTheListFollows)
{
    auto w = Open();
    CImagePaintArea& area = w->Canvas()->Area();
    auto* list = static_cast<QComboBox*>(qn::ui::FindControl(w.get(), kIdZoomList));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentIndex(), 0);
    Wheel(*w, w->Canvas(), 3 * 120);
    EXPECT_EQ(area.GetZoomLevel(), 2);
    EXPECT_EQ(area.GetScale(), 2.0);
    EXPECT_EQ(list->currentIndex(), 3);
    Wheel(*w, w->Canvas(), 20 * 120);
    EXPECT_EQ(area.GetZoomLevel(), kMaxZoomLevel);
    Wheel(*w, w->Canvas(), -30 * 120);
    EXPECT_EQ(area.GetZoomLevel(), kZoomIntegerFit);
    // Elsewhere the wheel does not zoom.
    Wheel(*w, w->Button(kIdSizeButton), 120);
    EXPECT_EQ(area.GetZoomLevel(), kZoomIntegerFit);
    // Choosing an entry of the list sets its level.
    list->setCurrentIndex(5);
    emit list->activated(5);
    EXPECT_EQ(area.GetZoomLevel(), 4);
}

TEST_F(MainWindowCanvasTest, HotspotPlacedOnTheCanvasBecomesTheDocumentsHotspot)
{
    auto w = Open();
    CQuindelDlg& doc = w->Document();
    doc.SetDocumentType(kCmdTypeCursor);
    Choose(*w, 32956); // Set hotspot point for cursor
    CImagePaintArea& area = w->Canvas()->Area();
    EXPECT_EQ(area.GetTool(), TOOL_HOTSPOT);
    Click(area, { 6, 11 });
    QCoreApplication::processEvents(); // the canvas posts its notice
    EXPECT_EQ(doc.m_nHotspotX, 6);
    EXPECT_EQ(doc.m_nHotspotY, 11);
    EXPECT_TRUE(doc.m_bModified);
    // Another image shows its own hotspot, the placed one scaled to its size.
    ASSERT_TRUE(doc.AddImage(16, 16, 32, nullptr, true));
    EXPECT_EQ(area.GetAnchorPoint().x, 3);
    EXPECT_EQ(area.GetAnchorPoint().y, 5);
}

// A cursor file's sizes keep their own hotspots: with the hotspot tool on, picking another size
// in the strip marks that size's hotspot on the screen, not the one of the size before.
TEST_F(MainWindowCanvasTest, TheHotspotToolMarksTheHotspotOfTheSizeShown)
{
    qn::test::TempDir folder;
    SIconFileData file;
    file.type = kCursorType;
    for (const auto& [side, hotspot] :
        { std::pair { 32, POINT { 20, 4 } }, std::pair { 16, POINT { 12, 9 } } }) {
        SIconImage& entry = file.images.emplace_back();
        entry.image.Create(side, side, true);
        entry.image.Fill(0xFFFFFFFF);
        entry.bitCount = 32;
        entry.hotspot = hotspot;
    }
    const std::string path = (folder.path() / "two.cur").string();
    ASSERT_TRUE(WriteIconFileData(path, file, {}));
    auto w = Open();
    CQuindelDlg& doc = w->Document();
    ASSERT_TRUE(doc.LoadFile(path, false));
    ASSERT_EQ(doc.GetImageCount(), 2);
    CImagePaintArea& area = w->Canvas()->Area();
    doc.SelectImage(1);
    // The screen is read: no tool window may stand over the canvas.
    w->ToolWindows().Show(EToolWindow::LibraryToolbar, false);
    Choose(*w, 32956); // Set hotspot point for cursor
    // The screen is read: the colour toolbar must not stand over the canvas.
    w->ToolWindows().Show(EToolWindow::ColorToolbar, false);
    // Nothing of another window over the canvas: the effects panel has no place stored here.
    w->ToolWindows().Show(EToolWindow::EffectsToolbar, false);
    for (const int index : { 0, 1, 0 }) {
        QWidget* strip = w->Strip();
        QPoint cell;
        for (int y = 0; y < strip->height() && cell.isNull(); ++y)
            if (w->Strip()->Model().HitTest(strip->width() / 2, y) == index)
                cell = QPoint(strip->width() / 2, y + 4);
        QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, cell);
        QCoreApplication::processEvents();
        ASSERT_EQ(doc.GetCurrentIndex(), index);
        // What the screen shows of the canvas, not a fresh rendering of it.
        const QImage shown
            = QGuiApplication::primaryScreen()
                  ->grabWindow(0, w->Canvas()->mapToGlobal(QPoint()).x(),
                      w->Canvas()->mapToGlobal(QPoint()).y(), w->Canvas()->width(), w->Canvas()->height())
                  .toImage();
        const qreal ratio = w->Canvas()->devicePixelRatioF();
        auto red = [&](POINT p) {
            const POINT origin = area.ImageOrigin();
            const double scale = area.GetScale();
            const QPoint at(
                int((origin.x + (p.x + 0.5) * scale) / ratio), int((origin.y + (p.y + 0.5) * scale) / ratio));
            return (shown.pixel(at) & 0xFFFFFF) == 0xFF0000;
        };
        EXPECT_TRUE(red(index == 0 ? POINT { 20, 4 } : POINT { 12, 9 })) << index;
        EXPECT_FALSE(red(index == 0 ? POINT { 12, 9 } : POINT { 6, 2 })) << index;
    }
}

TEST_F(MainWindowCanvasTest, StripTakesTheRoomOfTheAnimatedCursorControlsWhenTheyHide)
{
    auto w = Open();
    auto bottomOf = [&](int id) { return qn::ui::FindControl(w.get(), id)->geometry().bottom(); };
    auto topOf = [&](int id) { return qn::ui::FindControl(w.get(), id)->geometry().top(); };
    EXPECT_EQ(bottomOf(kIdImageStrip) + 1 + 4, topOf(kIdAlphaSlider));
    EXPECT_EQ(bottomOf(kIdStripSlider), bottomOf(kIdImageStrip));
    w->Document().SetDocumentType(kCmdTypeAniCursor);
    EXPECT_TRUE(qn::ui::FindControl(w.get(), kIdAniPreview)->isVisible());
    EXPECT_EQ(bottomOf(kIdImageStrip) + 1 + 4, topOf(kIdAniPreview));
    // The layout keeps while the window grows.
    w->resize(w->width(), w->height() + 100);
    EXPECT_EQ(bottomOf(kIdImageStrip) + 1 + 4, topOf(kIdAniPreview));
    w->Document().SetDocumentType(kCmdTypeIcon);
    EXPECT_EQ(bottomOf(kIdImageStrip) + 1 + 4, topOf(kIdAlphaSlider));
}

} // namespace

// The readouts under the canvas hold their widest texts on one line in the font they show them
// in (with the embossed copy one pixel right of it), at the first-start size and at the smallest.
TEST_F(MainWindowCanvasTest, TheReadoutsHoldTheirWidestTexts)
{
    auto w = Open();
    const std::pair<int, const char*> widest[] = { { kIdPositionText, "255, 255" },
        { kIdSizeText, "-256, -256" }, { kIdColourText, "255, 255, 255, 255" } };
    for (QSize size : { w->size(), w->minimumSize() }) {
        w->resize(size);
        for (const auto& [id, text] : widest) {
            auto* label = static_cast<QLabel*>(qn::ui::FindControl(w.get(), id));
            ASSERT_NE(label, nullptr) << id;
            label->setText(QString::fromUtf8(text));
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()) + 1, label->width())
                << text << " at " << size.width();
            EXPECT_LE(label->fontMetrics().height(), label->height()) << text;
        }
    }
}
