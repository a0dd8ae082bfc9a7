#include "FakeMainWindow.h"
#include "ui/BitmapView.h"
#include "ui/GdiPaint.h"
#include "ui/IconResources.h"

#include <QBuffer>
#include <QMessageBox>
#include <gtest/gtest.h>

using namespace qn::ui;

TEST(BitmapViewTest, WithoutABitmapOnlyTheBackgroundIsPainted)
{
    CBitmapView view;
    view.resize(20, 10);
    view.m_backgroundColor = Rgb(1, 2, 3);
    QImage shot = view.grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(1, 2, 3));
    EXPECT_EQ(shot.pixelColor(19, 9), QColor(1, 2, 3));
}

TEST(BitmapViewTest, APictureIsStretchedOverTheWholeView)
{
    QImage picture(100, 50, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int y = 25; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            picture.setPixelColor(x, y, Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");

    CBitmapView view;
    view.resize(200, 200);
    ASSERT_TRUE(view.LoadFromMemory(png.constData(), static_cast<int>(png.size())));
    EXPECT_EQ(view.BitmapSize(), QSize(100, 50));
    QImage shot = view.grab().toImage();
    EXPECT_EQ(shot.pixelColor(199, 99), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(0, 100), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(199, 199), QColor(Qt::blue));
}

TEST(BitmapViewTest, UndecodableBytesAreReportedAndLeaveTheViewEmpty)
{
    QString shown;
    ScriptedRunner runner([&](QDialog& dialog) {
        shown = static_cast<QMessageBox&>(dialog).text() + "|" + dialog.windowTitle();
        dialog.accept();
    });
    CBitmapView view;
    const char junk[] = "not a picture";
    EXPECT_FALSE(view.LoadFromMemory(junk, sizeof junk));
    EXPECT_EQ(runner.runs, 1);
    EXPECT_EQ(shown, "Image load error|Error");
    EXPECT_TRUE(view.Bitmap().isNull());
    EXPECT_FALSE(view.LoadFromFile("/nonexistent/picture.png"));
    EXPECT_EQ(runner.runs, 1);
}

TEST(TranspStaticTest, BackgroundIsTheMeanOfTopAndBottom)
{
    FakeMainWindow fake;
    fake.colours.top = Rgb(252, 252, 252);
    fake.colours.bottom = Rgb(185, 185, 185);
    EXPECT_EQ(CTranspStatic::BackgroundColor(), Rgb(218, 218, 218));

    CTranspStatic panel;
    panel.SetStaticStyle(SS_PANEL);
    panel.setText("x");
    panel.resize(40, 20);
    QImage shot = panel.grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(186, 186, 186)); // frame top-left, -32
    EXPECT_EQ(shot.pixelColor(39, 19), QColor(255, 255, 255)); // frame bottom-right, +48
    EXPECT_EQ(shot.pixelColor(30, 10), QColor(218, 218, 218));
}

TEST(TranspStaticTest, TextWinsOverTheIcon)
{
    QPixmap red(16, 16);
    red.fill(Qt::red);
    RegisterIconResource(9001, QIcon(red));
    QWidget parent;
    parent.setAutoFillBackground(true);
    parent.setPalette(QPalette(Qt::white));
    parent.resize(40, 40);
    auto* label = new CTranspStatic(&parent);
    label->resize(40, 40);
    label->SetIcon(9001);
    EXPECT_EQ(parent.grab().toImage().pixelColor(5, 5), QColor(Qt::red));
    label->setText(" ");
    EXPECT_NE(parent.grab().toImage().pixelColor(5, 5), QColor(Qt::red));
}
