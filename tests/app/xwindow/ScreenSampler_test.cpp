// Reading a colour from the real screen of an X server: the pixels of any window, and of the
// desktop where no window of this program is.
#include "testutil/Wait.h"
#include "ui/GdiPaint.h"
#include "ui/ScreenSampler.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace qn::ui;

TEST(ScreenSamplerOnX11, ReadsAWindowsPixelAndTheDesktopOutsideEveryWindow)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x33, 0x66, 0xCC));
    window.setPalette(palette);
    window.setGeometry(100, 100, 80, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));

    // Until the server has drawn the window.
    ASSERT_TRUE(qn::test::WaitUntilEquals(
        [&] { return GetScreenSampler().ColorAt(window.mapToGlobal(QPoint(40, 30))); },
        std::optional<COLORREF>(Rgb(0x33, 0x66, 0xCC))));

    // No window of this program lies there: only a reader of the whole screen answers.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(GetScreenSampler().ColorAt(screen.bottomRight() - QPoint(5, 5)).has_value());
}
