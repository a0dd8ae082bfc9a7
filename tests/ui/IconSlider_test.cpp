/*
 * Tests for the mouse, keyboard and wheel behaviour of CIconSlider and its thumb geometry. The
 * fixture puts a horizontal slider with id kSliderId into a RecordingDialog, 236 by 24 pixels,
 * with range 0 to 100 at position 50. Each test drives input and fires the slider's delay and
 * repeat timers directly through OnTimer, so it never waits on real time. Notifications reach the
 * dialog as posted commands, and Posted runs the event loop before it counts them.
 */
#include "ui/ButtonStyle.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/IconSlider.h"
#include "tests/ui/RecordingDialog.h"
#include "ui/ResizableDialog.h"

#include <QCursor>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

using namespace qn::ui;
using qn::test::RecordingDialog;

namespace {

constexpr int kSliderId = 1300;

class IconSliderTest : public ::testing::Test
{
protected:
    IconSliderTest()
    {
        dialog.resize(300, 100);
        // The slider is a child of the dialog, so the dialog deletes it and the fixture only keeps
        // the pointer.
        slider = new CIconSlider(Qt::Horizontal, &dialog);
        SetControlId(slider, kSliderId);
        slider->setGeometry(10, 10, 236, 24); // track: 236 - 2*15 - 36 = 170 pixels
        slider->SetRangeAndPos(0, 100, 50);
        dialog.show();
        // Processing events lets the setup's own posted notifications arrive, and the clear that
        // follows drops them, so each test counts only what it caused itself.
        QCoreApplication::processEvents();
        dialog.commands.clear();
    }
    // Runs the event loop so that queued notifications arrive, checks that each one carries the
    // slider's id, then returns how many there were and empties the record for the next count.
    int Posted()
    {
        QCoreApplication::processEvents();
        int n = static_cast<int>(dialog.commands.size());
        for (int id : dialog.commands)
            EXPECT_EQ(id, kSliderId);
        dialog.commands.clear();
        return n;
    }

    RecordingDialog dialog;
    CIconSlider* slider;
};

} // namespace

TEST_F(IconSliderTest, SettingTheSameRangeAndPositionStillNotifiesOnce)
{
    // Setting the same values again still posts exactly one notification. Because it is posted,
    // the record stays empty until Posted runs the loop.
    slider->SetRangeAndPos(0, 100, 50);
    EXPECT_TRUE(dialog.commands.empty());
    EXPECT_EQ(Posted(), 1);
    // The page step of 10 is what makes a channel click below go from 50 to 60.
    EXPECT_EQ(slider->pageStep(), 10);
}

TEST_F(IconSliderTest, ThumbRectangleFollowsThePosition)
{
    // At position 50 the thumb is 36 wide and starts at x 100. It is inset one pixel from the top
    // and bottom of the 24-pixel height.
    EXPECT_EQ(slider->GetThumbRect(), (RECT { 15 + 1 + 84, 1, 15 + 1 + 84 + 36, 23 }));
    slider->SetRangeAndPos(0, 100, 0);
    // At position 0 the thumb starts at 16, just past the 15-pixel end button and one pixel of
    // edge.
    EXPECT_EQ(slider->GetThumbRect().left, 16);
    // With an empty range (min equal to max) the thumb rectangle is empty.
    slider->SetRangeAndPos(5, 5, 5);
    EXPECT_TRUE(slider->GetThumbRect().IsEmpty());
}

TEST_F(IconSliderTest, HoldingAnEndButtonStepsThenRepeats)
{
    // x 230 lies in the right end button, which covers the last 15 of the 236 pixels.
    QPoint farButton(230, 12);
    // The press steps once at once (50 to 51), posts once and starts the delay timer.
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, farButton);
    EXPECT_EQ(slider->value(), 51);
    EXPECT_EQ(Posted(), 1);
    EXPECT_TRUE(slider->DelayTimerRunning());
    // Firing the delay timer stops it and starts the repeat timer.
    slider->OnTimer(kTimerSliderDelay);
    EXPECT_FALSE(slider->DelayTimerRunning());
    EXPECT_TRUE(slider->RepeatTimerRunning());
    // Each repeat tick reads the cursor and steps only while the cursor is over the pressed
    // button, so the cursor is placed there before the ticks.
    QCursor::setPos(slider->mapToGlobal(farButton));
    slider->OnTimer(kTimerSliderRepeat);
    slider->OnTimer(kTimerSliderRepeat);
    EXPECT_EQ(slider->value(), 53);
    QCursor::setPos(slider->mapToGlobal(QPoint(118, 12))); // over the middle: no step
    slider->OnTimer(kTimerSliderRepeat);
    EXPECT_EQ(slider->value(), 53);
    // Two notifications: one for each of the two repeat ticks that stepped. The tick over the
    // middle posted nothing.
    EXPECT_EQ(Posted(), 2);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, farButton);
    EXPECT_FALSE(slider->RepeatTimerRunning());

    // x 3 lies in the left end button, so a click there steps down by one.
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(3, 12));
    EXPECT_EQ(slider->value(), 52);
}

// A click in the channel pages at once and, while the button is held, goes on paging after the
// same delay until the thumb reaches the pointer.
TEST_F(IconSliderTest, HoldingTheButtonInTheChannelKeepsPagingUpToThePointer)
{
    const QPoint channel(200, 12); // right of the thumb at 50 (100 to 136)
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, channel);
    // The press pages up by the page step at once, from 50 to 60.
    EXPECT_EQ(slider->value(), 60);
    EXPECT_EQ(Posted(), 1);
    ASSERT_TRUE(slider->DelayTimerRunning());
    slider->OnTimer(kTimerSliderDelay);
    ASSERT_TRUE(slider->RepeatTimerRunning());
    QCursor::setPos(slider->mapToGlobal(channel));
    std::vector<int> values;
    for (int tick = 0; tick < 4; ++tick) {
        slider->OnTimer(kTimerSliderRepeat);
        values.push_back(slider->value());
    }
    // At 90 the thumb (169 to 205) covers the pointer: the paging stops there.
    EXPECT_EQ(values, (std::vector<int> { 70, 80, 90, 90 }));
    // Three notifications for the three ticks that changed the value. The tick that left it at 90
    // posted nothing.
    EXPECT_EQ(Posted(), 3);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, channel);
    EXPECT_FALSE(slider->RepeatTimerRunning());

    // Left of the thumb it pages down; a pointer taken back over the thumb stops it.
    const QPoint left(40, 12);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, left);
    // From 90, a press left of the thumb pages down to 80.
    EXPECT_EQ(slider->value(), 80);
    slider->OnTimer(kTimerSliderDelay);
    QCursor::setPos(slider->mapToGlobal(left));
    slider->OnTimer(kTimerSliderRepeat);
    EXPECT_EQ(slider->value(), 70);
    QCursor::setPos(slider->mapToGlobal(QPoint(150, 12)));
    slider->OnTimer(kTimerSliderRepeat);
    EXPECT_EQ(slider->value(), 70);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, left);
}

// Only the left button moves the slider: a style's jump to the pointer on another button would
// change the position without a word to the owner.
TEST_F(IconSliderTest, OtherButtonsLeaveThePositionAsItIs)
{
    for (Qt::MouseButton button : { Qt::MiddleButton, Qt::RightButton }) {
        // The points are the channel right of the thumb, the channel left of it, the thumb itself
        // and the right end button. Each is pressed, moved 20 pixels and released.
        for (QPoint at : { QPoint(200, 12), QPoint(40, 12), QPoint(118, 12), QPoint(230, 12) }) {
            QTest::mousePress(slider, button, Qt::NoModifier, at);
            QTest::mouseMove(slider, QPoint(at.x() + 20, 12));
            QTest::mouseRelease(slider, button, Qt::NoModifier, QPoint(at.x() + 20, 12));
            EXPECT_EQ(slider->value(), 50) << button << " at " << at.x();
            EXPECT_EQ(Posted(), 0) << button << " at " << at.x();
            // Other buttons must not start the delay timer or a drag either, or a later left
            // action would inherit them.
            EXPECT_FALSE(slider->DelayTimerRunning());
            EXPECT_FALSE(slider->IsDragging());
        }
    }
    // A left drag of the thumb still goes with a middle click in it.
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(118, 12));
    // A middle press and release while the left drag is active must not end that drag.
    QTest::mousePress(slider, Qt::MiddleButton, Qt::NoModifier, QPoint(118, 12));
    QTest::mouseRelease(slider, Qt::MiddleButton, Qt::NoModifier, QPoint(118, 12));
    EXPECT_TRUE(slider->IsDragging());
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(118, 12));
    EXPECT_FALSE(slider->IsDragging());
}

TEST_F(IconSliderTest, DraggingBeyondEitherEndStopsAtTheLimit)
{
    RECT thumb = slider->GetThumbRect();
    // Grabs the thumb at its centre so that the press starts a drag and does not page.
    QPoint grip((thumb.left + thumb.right) / 2, 12);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, grip);
    ASSERT_TRUE(slider->IsDragging());
    // The move is built by hand so that it carries the held left button in its buttons() state.
    // Its x of 1000 lies far past the right end, and the position clamps to the maximum of 100.
    QMouseEvent farRight(QEvent::MouseMove, QPointF(1000, 12), QPointF(slider->mapToGlobal(QPoint(1000, 12))),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &farRight);
    EXPECT_EQ(slider->value(), 100);
    QMouseEvent farLeft(QEvent::MouseMove, QPointF(-500, 12), QPointF(slider->mapToGlobal(QPoint(-500, 12))),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &farLeft);
    EXPECT_EQ(slider->value(), 0);
    // Two notifications: one for the jump to 100 and one for the jump to 0.
    EXPECT_EQ(Posted(), 2);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(-500, 12));
    EXPECT_FALSE(slider->IsDragging());
}

// A slider that gives its value text no room keeps a thumb narrow enough for no text, which
// the mouse still grabs and drags.
TEST_F(IconSliderTest, AThumbWithoutRoomForTheValueStillDrags)
{
    // With a thumb length of 0, GetThumbRect falls back to kMinThumbLength.
    slider->m_thumbLength = 0;
    const RECT thumb = slider->GetThumbRect();
    EXPECT_EQ(thumb.right - thumb.left, CIconSlider::kMinThumbLength);
    EXPECT_FALSE(slider->ValueTextShown());
    // The press lands one pixel inside the narrow thumb's left edge, to show that even this thumb
    // is hit.
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(thumb.left + 1, 12));
    ASSERT_TRUE(slider->IsDragging());
    QMouseEvent farRight(QEvent::MouseMove, QPointF(1000, 12), QPointF(slider->mapToGlobal(QPoint(1000, 12))),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &farRight);
    EXPECT_EQ(slider->value(), 100);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(1000, 12));
}

TEST_F(IconSliderTest, ASliderShorterThanItsButtonsNeverDividesByZero)
{
    // At 66 wide (15 + 15 + 36) there are no track pixels left over. The drag below must leave the
    // value at 50 and must not divide by zero.
    slider->resize(66, 24); // exactly two buttons and the thumb: no track
    RECT thumb = slider->GetThumbRect();
    QPoint grip((thumb.left + thumb.right) / 2, 12);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(slider, QPoint(60, 12));
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(60, 12));
    EXPECT_EQ(slider->value(), 50);
    // At 10 wide the slider is narrower than its two end buttons. grab forces a paint in that
    // state.
    slider->resize(10, 24);
    (void)slider->grab();
}

TEST_F(IconSliderTest, WheelAndKeysNotify)
{
    // The right arrow key steps by one and posts once.
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(slider->value(), 51);
    EXPECT_EQ(Posted(), 1);
    // A vertical wheel delta of 120 moves the position. The test checks only that it changed and
    // that one notification was posted.
    QWheelEvent wheel(QPointF(100, 12), QPointF(slider->mapToGlobal(QPoint(100, 12))), QPoint(),
        QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(slider, &wheel);
    EXPECT_NE(slider->value(), 51);
    EXPECT_EQ(Posted(), 1);
}

TEST_F(IconSliderTest, ValueTextOnlyOnAWideEnoughHorizontalThumb)
{
    // At the fixture's thumb width, the thumb shows its value text.
    EXPECT_TRUE(slider->ValueTextShown());
    // A 4-pixel thumb is too narrow for the text.
    slider->m_thumbLength = 4;
    EXPECT_FALSE(slider->ValueTextShown());
    // A vertical slider never shows the value text, even at its default thumb size.
    CIconSlider vertical(Qt::Vertical, &dialog);
    vertical.resize(24, 200);
    vertical.SetRangeAndPos(0, 10, 5);
    EXPECT_FALSE(vertical.ValueTextShown());
}

TEST_F(IconSliderTest, PaintingLeavesTheButtonsStyleAsItWas)
{
    // Painting must leave the global g_buttonsStyle equal to the copy taken before it.
    SButtonStyle before = g_buttonsStyle;
    QImage shot = slider->grab().toImage();
    EXPECT_EQ(g_buttonsStyle, before);
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(128, 128, 128)); // sunken frame: channel -64
}
