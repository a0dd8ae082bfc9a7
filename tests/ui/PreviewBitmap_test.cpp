#include "ui/PreviewBitmap.h"

#include "image/Dib.h"
#include "ui/Ports.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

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
    button.resize(64, 64);
    button.show();
    QTest::mouseDClick(&button, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(scope.picker.calls, 0);
    EXPECT_TRUE(button.m_bPickArmed);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(scope.picker.calls, 1);
    EXPECT_EQ(button.m_backgroundColor, 0x123456u);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(scope.picker.calls, 1);

    // A popup closed without a choice keeps the colour.
    scope.picker.answer = qn::ui::kNoColour;
    button.OnMenuCommand(CPreviewBitmap::kCmdCustomColor);
    EXPECT_EQ(scope.picker.calls, 2);
    EXPECT_EQ(button.m_backgroundColor, 0x123456u);
    button.OnMenuCommand(CPreviewBitmap::kCmdBlue);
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
    button.m_centreCanvasOn = [&](POINT p) { centred.push_back(p); };
    button.show();
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(2, 40));
    QTest::mouseMove(&button, QPoint(35, 30));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(35, 30));
    ASSERT_GE(centred.size(), 2u);
    EXPECT_EQ(centred.front(), (POINT { 0, 15 }));
    EXPECT_EQ(centred.back(), (POINT { 10, 5 }));
    EXPECT_FALSE(button.m_bDragging);
}
