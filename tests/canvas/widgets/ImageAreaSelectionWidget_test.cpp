#include "canvas/widgets/ImageAreaSelectionWidget.h"
#include "testutil/TempDir.h"
#include "ui/WindowDpi.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

CDib Picture(int w, int h, uint32_t colour)
{
    CDib dib;
    dib.Create(w, h, false);
    dib.Fill(colour);
    return dib;
}

QList<QLabel*> Panes(const QStatusBar& bar)
{
    return bar.findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
}

} // namespace

// A status bar given to the view gets three panes once; each loaded file writes its picture's
// size and depth, the file's size and its path there, and a failed load leaves them.
TEST(ImageAreaSelectionWidget, StatusBarShowsThePictureAndItsFile)
{
    qn::test::TempDir dir;
    const std::string path = (dir / "a <b>.bmp").string();
    ASSERT_TRUE(Picture(60, 40, 0xFF336699).SaveBmp(path, 24, false));
    CImageAreaSelection area;
    CImageAreaSelectionWidget view(area);
    QStatusBar bar;
    view.SetStatusBar(&bar);
    view.SetStatusBar(&bar);
    const QList<QLabel*> panes = Panes(bar);
    ASSERT_EQ(panes.size(), 3);
    const int dpi = int(PackedDpiX(WindowPackedDpi(&view)));
    EXPECT_EQ(panes[0]->maximumWidth(), MulDivRound(80, dpi, 96));
    EXPECT_EQ(panes[1]->maximumWidth(), MulDivRound(60, dpi, 96));

    ASSERT_EQ(view.LoadFile(path, false), 24);
    EXPECT_EQ(panes[0]->text(), " 60x40x24");
    EXPECT_EQ(panes[1]->text().toStdString(), AreaFileSizeText(std::filesystem::file_size(path)));
    EXPECT_EQ(panes[2]->text().toStdString(), " " + path);
    EXPECT_EQ(panes[2]->textFormat(), Qt::PlainText);

    EXPECT_EQ(view.LoadFile((dir / "missing.png").string(), false), 0);
    EXPECT_EQ(panes[0]->text(), " 60x40x24");
    EXPECT_TRUE(area.HasPicture());

    // Without a bar a load writes nowhere.
    view.SetStatusBar(nullptr);
    ASSERT_TRUE(Picture(8, 8, 0xFF000000).SaveBmp((dir / "b.bmp").string(), 24, false));
    EXPECT_EQ(view.LoadFile((dir / "b.bmp").string(), false), 24);
    EXPECT_EQ(panes[0]->text(), " 60x40x24");
}

// The view-only mode as a user meets it: no darkened outside and no frame, and a drag pans
// the picture and its scroll bars without telling the window anything.
TEST(ImageAreaSelectionWidget, ViewOnlyDragPansThePicture)
{
    CImageAreaSelection area;
    area.SetViewOnly(true);
    CImageAreaSelectionWidget view(area);
    int told = 0;
    view.m_onSelectionChanged = [&] { ++told; };
    view.resize(200, 150);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, 60000));
    area.SetImage(Picture(1000, 800, 0xFF336699));
    area.SetSelection({ 10, 10, 20, 20 }, 0, {}, false);
    view.UpdateLayout();
    ASSERT_GT(area.ScrollMaxX(), 0);

    const QImage shot = view.grab().toImage();
    for (const QPoint at : { QPoint(2, 2), QPoint(40, 5), QPoint(15, 15), QPoint(100, 80) })
        EXPECT_EQ(shot.pixel(at) & 0xFFFFFF, 0x336699u) << at.x() << ", " << at.y();

    // A drag pans where the area lies: here, over the whole picture.
    area.SetSelection({ 0, 0, 1000, 800 }, 0, {}, false);
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(100, 100));
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 70), view.mapToGlobal(QPointF(60, 70)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(60, 70));
    EXPECT_EQ(area.ScrollX(), 40);
    EXPECT_EQ(area.ScrollY(), 30);
    const auto bars = view.findChildren<QScrollBar*>();
    ASSERT_EQ(bars.size(), 2);
    for (QScrollBar* bar : bars)
        EXPECT_EQ(bar->value(), bar->orientation() == Qt::Horizontal ? 40 : 30);
    EXPECT_EQ(told, 0);
    EXPECT_EQ(area.GetSelection(), (RECT { 0, 0, 1000, 800 }));
}

// Inside an area that is not the whole picture, a press moves the area, and with the left Shift
// key down it starts a new area instead; the right Shift key leaves the press a move. The side
// comes from the key events the application saw, whichever control had the keyboard, as the
// X11 platform reports them (the keys' symbols as native virtual keys). A platform that does
// not tell the sides apart gets the left key's behaviour.
TEST(ImageAreaSelectionWidget, OnlyTheLeftShiftKeyStartsANewAreaInsideTheArea)
{
    constexpr quint32 kShiftL = 0xFFE1, kShiftR = 0xFFE2, kUnknownSide = 0;
    struct SCase
    {
        const char* what;
        std::vector<quint32> held; // Shift keys pressed (and released after the click), in order
        int dragMode;
        Qt::CursorShape cursor;
    };
    const SCase cases[] = {
        { "no Shift", {}, kAreaDragMove, Qt::SizeAllCursor },
        { "left Shift", { kShiftL }, kAreaDragResize, Qt::ArrowCursor },
        { "right Shift", { kShiftR }, kAreaDragMove, Qt::SizeAllCursor },
        { "both Shift keys", { kShiftR, kShiftL }, kAreaDragResize, Qt::ArrowCursor },
        { "a Shift key of no known side", { kUnknownSide }, kAreaDragResize, Qt::ArrowCursor },
    };
    for (const SCase& c : cases) {
        CImageAreaSelection area;
        CImageAreaSelectionWidget view(area);
        QWidget elsewhere; // has the keyboard: the view is only pointed at
        view.resize(200, 150);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, 60000));
        area.SetImage(Picture(100, 80, 0xFF336699));
        const RECT selection { 20, 20, 60, 60 };
        area.SetSelection(selection, 0, {}, false);
        view.UpdateLayout();
        const POINT origin = area.GetImageOrigin();
        const QPoint inside(origin.x + 40, origin.y + 40);

        Qt::KeyboardModifiers modifiers;
        for (quint32 side : c.held) {
            modifiers |= Qt::ShiftModifier;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, modifiers, 0, side, 0);
            QApplication::sendEvent(&elsewhere, &press);
        }
        QMouseEvent move(QEvent::MouseMove, QPointF(inside), view.mapToGlobal(QPointF(inside)), Qt::NoButton,
            Qt::NoButton, modifiers);
        QApplication::sendEvent(&view, &move);
        EXPECT_EQ(view.cursor().shape(), c.cursor) << c.what;
        QTest::mousePress(&view, Qt::LeftButton, modifiers, inside);
        EXPECT_EQ(area.DragMode(), c.dragMode) << c.what;
        if (c.dragMode == kAreaDragMove)
            EXPECT_EQ(area.GetSelection(), selection) << c.what;
        else
            EXPECT_EQ(area.GetSelection(), (RECT { 40, 40, 41, 41 })) << c.what;
        QTest::mouseRelease(&view, Qt::LeftButton, modifiers, inside);
        for (quint32 side : c.held) {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, modifiers, 0, side, 0);
            QApplication::sendEvent(&elsewhere, &release);
        }
    }
}
