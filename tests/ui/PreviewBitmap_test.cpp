/*
 * Exercises CPreviewBitmap. A double click arms a colour pick that opens the picker on the next
 * release, and menu commands set the background colour. In navigator mode a press and drag report
 * image pixels, and with no image the button paints its icon centred on the background inside a
 * sunken border. The colour picker is replaced by a fake for the length of a test.
 */
#include "ui/PreviewBitmap.h"

#include "image/Dib.h"
#include "ui/ButtonFace.h"
#include "ui/GdiPaint.h"
#include "ui/Ports.h"

#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Counts its calls and returns a fixed answer instead of opening a popup.
struct FakePicker : qn::ui::ColourPicker
{
    COLORREF answer = 0x123456;
    int calls = 0;
    COLORREF PickColour(QWidget*, QPoint, COLORREF) override
    {
        ++calls;
        return answer;
    }
};

// Installs its picker on construction and clears it with nullptr on destruction, so no later test
// is left with a picker that no longer exists.
struct PickerScope
{
    PickerScope() { qn::ui::SetColourPicker(&picker); }
    ~PickerScope() { qn::ui::SetColourPicker(nullptr); }
    FakePicker picker;
};

} // namespace

TEST(PreviewBitmap, DoubleClickOpensThePopupOnceOnTheNextRelease)
{
    PickerScope scope;
    CPreviewBitmap button;
    // A new button: white, framed, not a navigator.
    EXPECT_EQ(button.m_backgroundColor, 0xFFFFFFu);
    EXPECT_TRUE(button.m_bFrame);
    EXPECT_FALSE(button.m_bNavigator);
    button.resize(64, 64);
    button.show();
    // The double click itself does not open the picker; it only arms it.
    QTest::mouseDClick(&button, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(scope.picker.calls, 0);
    EXPECT_TRUE(button.m_bPickArmed);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(scope.picker.calls, 1);
    EXPECT_EQ(button.m_backgroundColor, 0x123456u);
    // A plain click after the pick opens nothing, so one double click gives exactly one popup.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(scope.picker.calls, 1);

    // A popup closed without a choice keeps the colour.
    scope.picker.answer = qn::ui::kNoColour;
    button.OnMenuCommand(CPreviewBitmap::kCmdCustomColor);
    EXPECT_EQ(scope.picker.calls, 2);
    EXPECT_EQ(button.m_backgroundColor, 0x123456u);
    button.OnMenuCommand(CPreviewBitmap::kCmdBlue);
    // COLORREF keeps blue in its highest byte, so 0x7F0000 is a half-bright blue.
    EXPECT_EQ(button.m_backgroundColor, 0x7F0000u);
}

TEST(PreviewBitmap, NavigatorCentresTheCanvasOnThePressedPixel)
{
    CDib image;
    image.Create(16, 16, true);
    CPreviewBitmap button;
    button.resize(64, 64);
    button.m_pImage = &image;
    button.m_bNavigator = true;
    std::vector<POINT> centred;
    // Records each pixel the button asks the canvas to centre on.
    button.m_centreCanvasOn = [&](POINT p) { centred.push_back(p); };
    button.show();
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(2, 40));
    QTest::mouseMove(&button, QPoint(35, 30));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(35, 30));
    // The press and the drag each report a pixel: the first entry comes from the press at (2, 40)
    // and the last from the release point at (35, 30), and the release ends the drag.
    ASSERT_GE(centred.size(), 2u);
    EXPECT_EQ(centred.front(), (POINT { 0, 15 }));
    EXPECT_EQ(centred.back(), (POINT { 11, 6 }));
    EXPECT_FALSE(button.m_bDragging);
}

// With no image: the background colour, the picture at its size in the middle, and a border
// sunken from the background; a new background colour shows at the next paint.
TEST(PreviewBitmap, WithoutAnImageItShowsItsPictureOnTheBackgroundInASunkenBorder)
{
    CPreviewBitmap button;
    button.resize(40, 30);
    QPixmap red(8, 8);
    red.fill(Qt::red);
    button.m_noImageIcon = QIcon(red);
    button.show();
    for (const COLORREF background : { COLORREF(0xC08040), COLORREF(0x204060) }) {
        button.m_backgroundColor = background;
        button.update();
        const QImage shown = button.grab().toImage();
        EXPECT_EQ(shown.pixelColor(3, 3), qn::ui::ToQColor(background));
        // The top-left edge is 48 darker and the bottom-right edge 48 lighter than the background,
        // which gives the sunken look; the pixel at (3, 3) lies inside the border.
        EXPECT_EQ(shown.pixelColor(0, 0), qn::ui::ToQColor(qn::ui::OffsetColor(background, -48)));
        EXPECT_EQ(shown.pixelColor(39, 29), qn::ui::ToQColor(qn::ui::OffsetColor(background, 48)));
        // An 8 x 8 picture in a 40 x 30 button: from (16, 11) to (23, 18).
        EXPECT_EQ(shown.pixelColor(16, 11), QColor(Qt::red));
        EXPECT_EQ(shown.pixelColor(23, 18), QColor(Qt::red));
        EXPECT_EQ(shown.pixelColor(15, 11), qn::ui::ToQColor(background));
        EXPECT_EQ(shown.pixelColor(24, 18), qn::ui::ToQColor(background));
    }
}
