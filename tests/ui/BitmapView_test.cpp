/*
 * Checks how CBitmapView and CTranspStatic paint, by grabbing each widget into a QImage and
 * reading single pixels. The bitmap view's pictures come from PNG bytes built in the test, from
 * files, or from resources registered first with RegisterPictureResource. A ScriptedRunner answers
 * any message box and records what it showed or how many there were, so a load failure that
 * reports itself can be told from one that stays silent. The CTranspStatic tests set the main
 * window's colours through FakeMainWindow or paint on a plain parent. They then check the
 * background colour, the panel frame, whether a text hides the icon, and where the text is
 * aligned.
 */
#include "FakeMainWindow.h"
#include "testutil/ChildProcess.h"
#include "testutil/TempDir.h"
#include "ui/BitmapView.h"
#include "ui/GdiPaint.h"
#include "ui/IconResources.h"

#include <QBuffer>
#include <QMessageBox>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utility>

using namespace qn::ui;

TEST(BitmapViewTest, WithoutABitmapOnlyTheBackgroundIsPainted)
{
    CBitmapView view;
    view.resize(20, 10);
    // With no bitmap loaded, the whole grab must be this colour, checked at both opposite corners.
    view.m_backgroundColor = Rgb(1, 2, 3);
    QImage shot = view.grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(1, 2, 3));
    EXPECT_EQ(shot.pixelColor(19, 9), QColor(1, 2, 3));
}

TEST(BitmapViewTest, APictureIsStretchedOverTheWholeView)
{
    QImage picture(100, 50, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The lower half is blue, so the boundary between red and blue shows where the picture's row
    // 25 lands after stretching.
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
    // Stretched from 50 rows to 200, each picture row covers 4 view rows, so view rows 0 to 99 are
    // red and row 100 is the first blue one.
    EXPECT_EQ(shot.pixelColor(199, 99), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(0, 100), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(199, 199), QColor(Qt::blue));
}

// Centred, the picture keeps its own size in the middle of the target, also when it is larger
// than the target (the halves then round toward zero).
TEST(BitmapViewTest, ACentredPictureKeepsItsSizeInTheMiddle)
{
    QImage picture(100, 50, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 100; ++x)
            picture.setPixelColor(x, y, Qt::green);
    struct SCase
    {
        QSize view;
        QRect drawn;
    };
    // Trace of the cases: in a 201 x 200 view, x = (201 - 100) / 2 = 50.5 becomes 50, and y = (200
    // - 50) / 2 = 75. In a 99 x 40 view, x = -0.5 becomes 0 and y = -5, so the picture overhangs
    // the view.
    for (SCase c : { SCase { QSize(201, 200), QRect(50, 75, 100, 50) },
             SCase { QSize(99, 40), QRect(0, -5, 100, 50) } }) {
        CBitmapView view;
        view.resize(c.view);
        view.m_backgroundColor = Rgb(1, 2, 3);
        view.m_centered = true;
        view.SetBitmap(picture, 100, 50);
        const QImage shot = view.grab().toImage();
        auto expected = [&](int x, int y) {
            // Pixels outside the drawn rectangle are the background; inside it, the first 10
            // picture rows are green and the rest are red.
            if (!c.drawn.contains(x, y))
                return QColor(1, 2, 3);
            return QColor(y - c.drawn.top() < 10 ? Qt::green : Qt::red);
        };
        for (int y = 0; y < c.view.height(); ++y)
            for (int x = 0; x < c.view.width(); ++x)
                ASSERT_EQ(shot.pixelColor(x, y), expected(x, y))
                    << x << "," << y << " in " << c.view.width() << "x" << c.view.height();
    }
}

TEST(BitmapViewTest, UndecodableBytesAreReportedAndLeaveTheViewEmpty)
{
    QString shown;
    // The lambda takes the dialog, records its text and title as "text|title", and accepts it, so
    // the test does not block on a modal box.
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
    // Loading a missing file fails, yet runs stays at 1: that failure puts up no message.
    EXPECT_FALSE(view.LoadFromFile("/nonexistent/picture.png"));
    EXPECT_EQ(runner.runs, 1);
}

TEST(BitmapViewTest, APipeOrADeviceNamedAsAPictureIsRefusedAtOnce)
{
    qn::test::TempDir dir;
    const std::filesystem::path pipe = dir / "picture.png";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    // A named pipe, a character device and a directory are each tried as a picture path.
    for (const std::filesystem::path& path : { pipe, std::filesystem::path("/dev/zero"), dir.path() }) {
        SCOPED_TRACE(path.string());
        // A child process, so that an open waiting for a writer shows as no answer.
        const qn::test::SChildAnswer answer = qn::test::RunInChild([&] {
            CBitmapView view;
            return std::string(
                view.LoadFromFile(QString::fromStdString(path.string())) ? "loaded" : "refused");
        });
        // If the child gives no answer, the load blocked, for example on opening the pipe, which
        // has no writer.
        ASSERT_TRUE(answer.answered) << "hangs";
        EXPECT_EQ(answer.text, "refused");
    }
}

namespace {

// Encodes a solid picture of the given size and colour as PNG bytes, ready to be registered as a
// resource.
QByteArray PngOf(QSize size, QColor colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

} // namespace

// A logo is found by its type and number; a bitmap by its number alone. Neither a missing
// resource nor a bitmap that cannot be decoded puts up a message.
TEST(BitmapViewTest, PicturesAndBitmapsComeFromTheProgramsResources)
{
    int messages = 0;
    ScriptedRunner runner([&](QDialog& dialog) {
        ++messages;
        dialog.accept();
    });
    RegisterPictureResource("LOGO", 4101, PngOf(QSize(30, 20), Qt::green));
    RegisterPictureResource("BITMAP", 4102, PngOf(QSize(6, 7), Qt::blue));
    RegisterPictureResource("BITMAP", 4103, QByteArray("not a picture"));

    CBitmapView view;
    view.resize(60, 40);
    ASSERT_TRUE(view.LoadFromResource(4101, "LOGO"));
    EXPECT_EQ(view.BitmapSize(), QSize(30, 20));
    EXPECT_EQ(view.grab().toImage().pixelColor(59, 39), QColor(Qt::green));
    // The number 4101 is registered only under "LOGO", so asking for it as "BITMAP" finds nothing.
    // The checks below show that the loaded logo stays in the view after both failures.
    EXPECT_FALSE(view.LoadFromResource(4101, "BITMAP")); // another type: none, view kept
    EXPECT_FALSE(view.LoadFromResource(4999, "LOGO"));
    EXPECT_EQ(view.BitmapSize(), QSize(30, 20));

    ASSERT_TRUE(view.LoadBitmap(4102));
    EXPECT_EQ(view.BitmapSize(), QSize(6, 7));
    EXPECT_EQ(view.grab().toImage().pixelColor(0, 0), QColor(Qt::blue));
    // 4103 holds bytes that cannot be decoded, and 4101 is a logo rather than a bitmap. Unlike a
    // failed LoadFromResource, a failed LoadBitmap leaves the view empty, with size 0 x 0.
    for (unsigned missing : { 4103u, 4101u }) {
        EXPECT_FALSE(view.LoadBitmap(missing)) << missing;
        EXPECT_TRUE(view.Bitmap().isNull()) << missing;
        EXPECT_EQ(view.BitmapSize(), QSize(0, 0)) << missing;
    }
    EXPECT_EQ(messages, 0);
}

TEST(TranspStaticTest, BackgroundIsTheMeanOfTopAndBottom)
{
    FakeMainWindow fake;
    fake.colours.top = Rgb(252, 252, 252);
    fake.colours.bottom = Rgb(185, 185, 185);
    // (252 + 185) / 2 = 218.5, and the expected 218 shows the half is dropped.
    EXPECT_EQ(CTranspStatic::BackgroundColor(), Rgb(218, 218, 218));

    // A panel paints its panel with or without a text.
    for (const char* text : { "x", "" }) {
        QWidget parent;
        parent.setAutoFillBackground(true);
        parent.setPalette(QPalette(Qt::red));
        parent.resize(40, 20);
        auto* panel = new CTranspStatic(&parent);
        panel->SetStaticStyle(SS_PANEL);
        panel->setText(text);
        panel->resize(40, 20);
        QImage shot = parent.grab().toImage();
        // The bottom-right frame colour is 218 + 48 = 266, clipped to 255.
        EXPECT_EQ(shot.pixelColor(0, 0), QColor(186, 186, 186)) << '"' << text << '"'; // frame top-left, -32
        EXPECT_EQ(shot.pixelColor(39, 19), QColor(255, 255, 255)) << '"' << text << '"'; // bottom-right, +48
        EXPECT_EQ(shot.pixelColor(30, 10), QColor(218, 218, 218)) << '"' << text << '"';
    }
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
    // Even a text of one space stops the icon from being drawn.
    label->setText(" ");
    EXPECT_NE(parent.grab().toImage().pixelColor(5, 5), QColor(Qt::red));
}

namespace {

// The columns where the label's text left marks on a white parent.
std::pair<int, int> InkColumns(QWidget& parent)
{
    // The first column starts at the image width and the last at -1, so when nothing was drawn
    // first is greater than last; the caller tests for exactly that.
    const QImage shot = parent.grab().toImage();
    int first = shot.width();
    int last = -1;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) != QColor(Qt::white)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return { first, last };
}

} // namespace

TEST(TranspStaticTest, TextFollowsTheAlignmentWhetherGivenAsStyleOrAsLabelAlignment)
{
    enum Side { Left, Centre, Right };
    struct Case
    {
        unsigned style;
        Qt::Alignment alignment; // 0: not set
        Side side;
        unsigned styleRead;
    };
    // The style and the label alignment are two ways to set the same thing, and the one set last
    // wins. In the last case, AlignLeft set after SS_RIGHT reads back as style 0 and draws on the
    // left. An alignment of AlignRight | AlignVCenter reads back as SS_RIGHT alone.
    const Case cases[] = {
        { 0, {}, Left, 0 },
        { SS_RIGHT, {}, Right, SS_RIGHT },
        { SS_CENTER, {}, Centre, SS_CENTER },
        { SS_RIGHT | SS_CENTERIMAGE, {}, Right, SS_RIGHT | SS_CENTERIMAGE },
        { 0, Qt::AlignRight | Qt::AlignVCenter, Right, SS_RIGHT },
        { 0, Qt::AlignHCenter, Centre, SS_CENTER },
        { SS_RIGHT, Qt::AlignLeft, Left, 0 },
    };
    constexpr int kWidth = 200;
    for (const Case& c : cases) {
        QWidget parent;
        parent.setAutoFillBackground(true);
        parent.setPalette(QPalette(Qt::white));
        parent.resize(kWidth, 20);
        auto* label = new CTranspStatic(&parent);
        label->resize(kWidth, 20);
        label->setText("ii");
        label->SetStaticStyle(c.style);
        if (c.alignment)
            label->setAlignment(c.alignment);
        EXPECT_EQ(label->StaticStyle(), c.styleRead) << c.style << " " << int(c.alignment);
        const auto [first, last] = InkColumns(parent);
        ASSERT_LE(first, last) << "no text drawn";
        // The middle of the ink is compared with 100 within 10 pixels, which allows for the width
        // of "ii".
        const int middle = (first + last) / 2;
        switch (c.side) {
        case Left:
            // Left means all ink lies in the first quarter, before column 50; right means all of
            // it lies after column 150.
            EXPECT_LT(last, kWidth / 4) << c.style << " " << int(c.alignment);
            break;
        case Centre:
            EXPECT_NEAR(middle, kWidth / 2, 10) << c.style << " " << int(c.alignment);
            break;
        case Right:
            EXPECT_GT(first, kWidth * 3 / 4) << c.style << " " << int(c.alignment);
            break;
        }
    }
}
