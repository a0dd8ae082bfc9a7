#include "MainWindowFixture.h"
#include "app/CommandIds.h"
#include "app/QuindelDlg.h"
#include "app/widgets/IconsViewWidget.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "app/widgets/ToolWindows.h"
#include "canvas/widgets/ColorGradientBarSTWidget.h"
#include "canvas/widgets/FillPropDlg.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "canvas/widgets/ImagePaintAreaWidget.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QShortcut>
#include <QTest>
#include <gtest/gtest.h>

using namespace qn::app;

namespace {

class PaintCounter : public QObject
{
public:
    PaintCounter(QWidget* widget, int& count)
        : QObject(widget)
        , m_count(count)
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        m_count += event->type() == QEvent::Paint;
        return false;
    }

private:
    int& m_count;
};

class MainWindowKeys : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_window = OpenWindow();
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get(), 60000));
    }

    CQuindelDlg& Doc() { return m_window->Document(); }

    std::unique_ptr<CQuindelDlgWidget> m_window;
};

// A key reaches its command once, whether the window or one of its controls (the strip, the
// menu bar) has the focus: the control's key filter and the window's own key handler never
// both run it.
TEST_F(MainWindowKeys, AKeyRunsItsCommandOnceFromAnyControl)
{
    QWidget* strip = m_window->findChild<CIconsViewWidget*>();
    QWidget* bar = m_window->findChild<QMenuBar*>();
    ASSERT_TRUE(strip && bar);
    QTest::keyClick(m_window.get(), Qt::Key_D, Qt::AltModifier); // duplicate
    EXPECT_EQ(Doc().GetImageCount(), 2);
    QTest::keyClick(strip, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(Doc().GetImageCount(), 3);
    QTest::keyClick(bar, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(Doc().GetImageCount(), 4);

    QTest::keyClick(strip, Qt::Key_Home);
    EXPECT_EQ(Doc().GetCurrentIndex(), 0);
    QTest::keyClick(m_window.get(), Qt::Key_End);
    EXPECT_EQ(Doc().GetCurrentIndex(), 3);
    QTest::keyClick(m_window.get(), Qt::Key_Up, Qt::ControlModifier); // move up
    EXPECT_EQ(Doc().GetCurrentIndex(), 2);
    // Not in the table: nothing happens.
    QTest::keyClick(m_window.get(), Qt::Key_D);
    EXPECT_EQ(Doc().GetImageCount(), 4);
}

// With the fill panel's gradient strip focused, Delete takes away the chosen stop and the
// keypad's plus adds one: neither clears the image nor zooms. A key the strip leaves (Ctrl+A,
// the keypad's minus) runs its command, and the panel keeps the keyboard.
TEST_F(MainWindowKeys, TheGradientStripTakesItsKeysBeforeTheMainWindow)
{
    auto* fill = dynamic_cast<CFillPropDlg*>(m_window->ToolWindows().Get(EToolWindow::FillOptions));
    ASSERT_NE(fill, nullptr);
    fill->show();
    fill->activateWindow();
    QApplication::setActiveWindow(fill);
    ASSERT_TRUE(QTest::qWaitForWindowActive(fill, 60000));
    CColorGradientBarSTWidget* bar = fill->Bar();
    bar->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->hasFocus(); }, 60000));
    Doc().GetCurrentImage()->Fill(0xFF2080C0);
    CImagePaintArea& canvas = m_window->Canvas()->Area();
    canvas.SetZoom(4);
    const int zoom = canvas.GetZoomLevel();
    const uint32_t colours[] = { 0xFF000000, 0xFF808080, 0xFFFFFFFF };
    const double positions[] = { 0.0, 0.5, 1.0 };
    bar->Bar().SetStops(3, colours, positions);
    bar->Bar().OnKeyDown(EGradientKey::Right, false); // the middle stop

    QTest::keyClick(bar, Qt::Key_Delete);
    EXPECT_EQ(bar->Bar().Stops().size(), 2u);
    QTest::keyClick(bar, Qt::Key_Delete); // no stop chosen any more, and two are the least
    EXPECT_EQ(bar->Bar().Stops().size(), 2u);
    QTest::keyClick(bar, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(bar->Bar().Stops().size(), 3u);
    EXPECT_EQ(Doc().GetCurrentImage()->GetPixel(5, 5), 0xFF2080C0u);
    EXPECT_EQ(canvas.GetZoomLevel(), zoom);

    QTest::keyClick(bar, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(canvas.HasSelection());
    QTest::keyClick(bar, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_NE(canvas.GetZoomLevel(), zoom);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), fill);
    EXPECT_TRUE(bar->hasFocus());
    EXPECT_EQ(bar->Bar().Stops().size(), 3u);
}

// The rate box takes digits only, and the window's Alt keys work while it has the focus.
TEST_F(MainWindowKeys, AltKeysReachTheWindowFromTheRateBox)
{
    Doc().SetDocumentType(kCmdTypeAniCursor);
    auto* rateBox = static_cast<QLineEdit*>(qn::ui::FindControl(m_window.get(), kIdRateEdit));
    ASSERT_NE(rateBox, nullptr);
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get(), 60000));
    rateBox->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rateBox->hasFocus(); }, 60000));
    rateBox->clear();
    QTest::keyClicks(rateBox, "2x0");
    EXPECT_EQ(rateBox->text(), "20");
    EXPECT_EQ(Doc().GetRate(0), 20u);
    QTest::keyClick(rateBox, Qt::Key_D, Qt::AltModifier); // duplicate
    EXPECT_EQ(Doc().GetImageCount(), 2);
    EXPECT_EQ(rateBox->text(), "20");
    EXPECT_EQ(Doc().GetRate(1), 20u);
}

// Ctrl+A selects the whole image with the select tool, and its button is the one pressed;
// Ctrl+D drops the selection and the canvas is drawn again without its frame.
TEST_F(MainWindowKeys, SelectionKeysShowTheirToolAndRepaintTheCanvas)
{
    CImagePaintAreaWidget* canvas = m_window->Canvas();
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(canvas->Area().GetTool(), TOOL_SELECT);
    EXPECT_TRUE(canvas->Area().HasSelection());
    EXPECT_TRUE(m_window->Button(kIdToolSelect)->GetCheck());
    EXPECT_FALSE(m_window->Button(kIdToolPen)->GetCheck());

    QCoreApplication::processEvents();
    int paints = 0;
    PaintCounter counter(canvas, paints);
    QTest::keyClick(m_window.get(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_FALSE(canvas->Area().HasSelection());
    QCoreApplication::processEvents();
    EXPECT_GT(paints, 0) << "the selection's frame is drawn away";
}

// Keys are bound only by the table: no action or shortcut object of the window holds a key,
// although the menu labels show them.
TEST_F(MainWindowKeys, NoKeyIsBoundOutsideTheTable)
{
    int labelsWithKeys = 0;
    for (QAction* action : m_window->findChildren<QAction*>()) {
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
        labelsWithKeys += action->text().contains('\t');
    }
    EXPECT_GT(labelsWithKeys, 20);
    EXPECT_TRUE(m_window->findChildren<QShortcut*>().isEmpty());
}

// Alt+F4 is the table's exit: an unchanged document closes the window once the splash window
// is closed.
TEST_F(MainWindowKeys, AltF4Exits)
{
    Doc().m_bModified = false;
    ScriptedRunner splash([](QDialog& dialog) { dialog.done(1); });
    QTest::keyClick(m_window.get(), Qt::Key_F4, Qt::AltModifier);
    EXPECT_EQ(splash.runs, 1);
    EXPECT_FALSE(m_window->isVisible());
}

// F12 opens the options.
TEST_F(MainWindowKeys, F12OpensTheOptions)
{
    std::string opened;
    ScriptedRunner runner([&](QDialog& dialog) {
        opened = dialog.metaObject()->className();
        dialog.done(0);
    });
    QTest::keyClick(m_window.get(), Qt::Key_F12);
    EXPECT_EQ(opened, "COptionsDlg");
}

} // namespace
