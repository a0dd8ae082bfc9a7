/*
 * Tests CColorButton, a colour swatch button: its text colour from the swatch's luma, a click that
 * opens the colour picker below it, a drag outside that samples screen colours live, the picker
 * cursor, and painting. The fixture installs FakePicker and FakeSampler so the popup and the
 * screen reads are scripted, and it sends raw mouse events with matching local and global
 * positions. Commands runs the event loop and takes the ids the dialog recorded, and every test
 * starts from colour 10,20,30.
 */
#include "tests/ui/RecordingDialog.h"
#include "ui/ButtonStyle.h"
#include "ui/ColorButton.h"
#include "ui/ControlId.h"
#include "ui/GdiPaint.h"
#include "ui/IconResources.h"
#include "ui/Ports.h"
#include "ui/ScreenSampler.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <vector>

using namespace qn::ui;
using qn::test::RecordingDialog;

namespace {

constexpr int kSwatchId = 1027;

// Records the colour the popup opens with and where it opens, then returns answer; the default
// kNoColour acts as a dismissed popup.
class FakePicker : public ColourPicker
{
public:
    COLORREF PickColour(QWidget*, QPoint at, COLORREF colour) override
    {
        opened.push_back(colour);
        where = at;
        return answer;
    }
    COLORREF answer = kNoColour;
    std::vector<COLORREF> opened;
    QPoint where;
};

// The screen is a gradient: each point's colour is made of its coordinates.
class FakeSampler : public ScreenSampler
{
public:
    // Masking with 0xFF keeps each channel in 0..255 for any coordinate; unreadable turns every
    // read into no colour.
    std::optional<COLORREF> ColorAt(QPoint global) override
    {
        if (unreadable)
            return std::nullopt;
        return Rgb(global.x() & 0xFF, global.y() & 0xFF, 7);
    }
    bool unreadable = false; // the desktop lets no program read its pixels
};

class ColorButtonTest : public ::testing::Test
{
protected:
    // The fakes are installed first, so every picker and screen read the button makes during the
    // test goes to them.
    void SetUp() override
    {
        ResetInterfaceSettings();
        SetColourPicker(&picker);
        SetScreenSampler(&sampler);
        button = new CColorButton(&dialog);
        SetControlId(button, kSwatchId);
        button->setGeometry(10, 10, 60, 24);
        dialog.resize(200, 100);
        dialog.OnInitDialog();
        dialog.show();
        button->SetColor(Rgb(10, 20, 30));
    }
    // The fakes are fixture members that die with the fixture, so the global pointers to them are
    // cleared here.
    void TearDown() override
    {
        SetColourPicker(nullptr);
        SetScreenSampler(nullptr);
        ResetInterfaceSettings();
    }

    // The global position is derived from the local one so the button can sample the screen point;
    // a release holds NoButton because the left button has just gone up.
    void Mouse(QEvent::Type type, QPoint local, Qt::MouseButtons held)
    {
        QMouseEvent event(
            type, QPointF(local), QPointF(button->mapToGlobal(local)), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(button, &event);
    }
    void Press(QPoint p) { Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton); }
    void Drag(QPoint p) { Mouse(QEvent::MouseMove, p, Qt::LeftButton); }
    void Release(QPoint p) { Mouse(QEvent::MouseButtonRelease, p, Qt::NoButton); }
    // Runs the event loop so posted ids arrive, then takes and clears them.
    std::vector<int> Commands()
    {
        QApplication::processEvents();
        return std::exchange(dialog.commands, {});
    }

    RecordingDialog dialog;
    CColorButton* button = nullptr;
    FakePicker picker;
    FakeSampler sampler;
};

} // namespace

TEST_F(ColorButtonTest, TextIsWhiteUpToLuma128AndBlackAbove)
{
    struct Case
    {
        COLORREF colour;
        COLORREF text;
    };
    // Luma 128 gives white text and 129 gives black. Full red still takes white while full green
    // takes black, so green weighs more than red.
    for (Case c : { Case { Rgb(128, 128, 128), 0xFFFFFF }, Case { Rgb(129, 129, 129), 0x000000 },
             Case { Rgb(255, 0, 0), 0xFFFFFF }, Case { Rgb(0, 255, 0), 0x000000 } }) {
        button->SetColor(c.colour);
        EXPECT_EQ(button->GetFaceColor(), c.colour);
        EXPECT_EQ(button->GetTextColor(), c.text) << std::hex << c.colour;
    }
}

TEST_F(ColorButtonTest, AClickOpensThePopupUnderTheButtonAndReportsOnlyAChosenColour)
{
    // A click hands the current colour to the picker and places it at the button's bottom-left
    // corner, 24 being the button's height.
    Press({ 5, 5 });
    Release({ 5, 5 });
    ASSERT_EQ(picker.opened.size(), 1u);
    EXPECT_EQ(picker.opened[0], Rgb(10, 20, 30));
    EXPECT_EQ(picker.where, button->mapToGlobal(QPoint(0, 24)));
    EXPECT_TRUE(Commands().empty()) << "a dismissed popup notifies nobody";
    EXPECT_EQ(button->GetFaceColor(), Rgb(10, 20, 30));

    // A chosen colour becomes the face colour, is posted once and counts as final.
    picker.answer = Rgb(200, 100, 50);
    Press({ 5, 5 });
    Release({ 5, 5 });
    EXPECT_EQ(button->GetFaceColor(), Rgb(200, 100, 50));
    EXPECT_EQ(Commands(), std::vector<int> { kSwatchId });
    EXPECT_TRUE(button->IsFinalChoice());
}

TEST_F(ColorButtonTest, DraggingOutPicksLiveAndOnlyTheReleaseOutsideIsFinal)
{
    // Moving outside the button starts live sampling: each move takes the screen colour under the
    // pointer and posts an id, but nothing is final until release.
    Press({ 5, 5 });
    Drag({ 100, 5 });
    EXPECT_FALSE(button->IsFinalChoice());
    Drag({ 120, 40 });
    const QPoint last = button->mapToGlobal(QPoint(120, 40));
    // The face holds the gradient colour of the last point under the pointer.
    EXPECT_EQ(button->GetFaceColor(), Rgb(last.x() & 0xFF, last.y() & 0xFF, 7));
    EXPECT_EQ(Commands().size(), 2u) << "one live notification per move";
    // Releasing outside makes the pick final with one more id, and the picker popup is never
    // opened.
    Release({ 120, 40 });
    EXPECT_TRUE(button->m_bPicked);
    EXPECT_TRUE(button->IsFinalChoice());
    EXPECT_EQ(Commands(), std::vector<int> { kSwatchId });
    EXPECT_TRUE(picker.opened.empty());
}

// A pixel the desktop does not let the program read is no colour: the swatch keeps its own, and
// the moves and the release are still reported as usual.
TEST_F(ColorButtonTest, AnUnreadableScreenPixelLeavesTheColourAsItWas)
{
    // The two ids are the move and the release, even though the colour never changed.
    sampler.unreadable = true;
    Press({ 5, 5 });
    Drag({ 100, 5 });
    EXPECT_EQ(button->GetFaceColor(), Rgb(10, 20, 30));
    Release({ 100, 5 });
    EXPECT_EQ(button->GetFaceColor(), Rgb(10, 20, 30));
    EXPECT_TRUE(button->m_bPicked);
    EXPECT_EQ(Commands(), (std::vector<int> { kSwatchId, kSwatchId }));
}

TEST_F(ColorButtonTest, ThePickerCursorIsMadeWhenTheDragFirstLeavesTheButtonAndShownOutside)
{
    int made = 0;
    // Registers a maker function instead of a cursor and counts its calls, to see when the cursor
    // is built.
    RegisterCursorResource(kCursorColourPicker, [&made] {
        ++made;
        return QCursor(Qt::PointingHandCursor);
    });
    // A new button made after registration; making it does not call the maker.
    auto* late = new CColorButton(&dialog);
    late->setGeometry(10, 40, 60, 24);
    late->show();
    EXPECT_EQ(made, 0) << "a button made does not make the cursor";
    auto drag = [late](QEvent::Type type, QPoint local, Qt::MouseButtons held) {
        QMouseEvent event(
            type, QPointF(local), QPointF(late->mapToGlobal(local)), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(late, &event);
    };
    drag(QEvent::MouseButtonPress, { 5, 5 }, Qt::LeftButton);
    drag(QEvent::MouseMove, { 100, 5 }, Qt::LeftButton);
    drag(QEvent::MouseMove, { 120, 30 }, Qt::LeftButton);
    EXPECT_EQ(made, 1) << "made once, at the first need";
    EXPECT_EQ(late->cursor().shape(), Qt::PointingHandCursor);
    // Back inside, the arrow cursor returns. The release does not build the cursor again, and
    // later loads reuse the one already made.
    drag(QEvent::MouseMove, { 6, 6 }, Qt::LeftButton);
    EXPECT_EQ(late->cursor().shape(), Qt::ArrowCursor);
    drag(QEvent::MouseButtonRelease, { 6, 6 }, Qt::NoButton);
    EXPECT_EQ(LoadCursorResource(kCursorColourPicker).shape(), Qt::PointingHandCursor);
    EXPECT_EQ(made, 1);
    RegisterCursorResource(kCursorColourPicker, QCursor(Qt::CrossCursor));
    EXPECT_EQ(LoadCursorResource(kCursorColourPicker).shape(), Qt::CrossCursor)
        << "a cursor given replaces a maker";
}

TEST_F(ColorButtonTest, DraggingBackInsideRestoresThePressColourAndTheReleaseIsAClick)
{
    Press({ 5, 5 });
    Drag({ 100, 5 });
    EXPECT_NE(button->GetFaceColor(), Rgb(10, 20, 30));
    // Returning inside restores the colour held at the press, and a release there counts as a
    // click that opens the picker, which answers kNoColour.
    Drag({ 6, 6 });
    EXPECT_EQ(button->GetFaceColor(), Rgb(10, 20, 30));
    Release({ 6, 6 });
    EXPECT_EQ(picker.opened.size(), 1u);
    EXPECT_FALSE(button->m_bPicked);
    EXPECT_EQ(Commands().size(), 2u) << "the two live moves; the dismissed popup adds nothing";
}

TEST_F(ColorButtonTest, PaintingShowsTheColourAndLeavesTheInterfaceStyleAsItWas)
{
    // Puts other values in the shared style settings; painting must show the swatch's own colour
    // at the centre and leave both settings unchanged.
    g_buttonsBackground = 7;
    g_buttonsStyle = g_buttonStylePresets[3].style;
    button->SetColor(Rgb(0, 128, 255));
    const QImage face = button->grab().toImage();
    EXPECT_EQ(ToColorRef(face.pixelColor(30, 12)), Rgb(0, 128, 255));
    EXPECT_EQ(g_buttonsBackground, 7);
    EXPECT_EQ(g_buttonsStyle, g_buttonStylePresets[3].style);
}
