#include "MainWindowFixture.h"
#include "app/CommandIds.h"
#include "app/QuindelDlg.h"
#include "app/widgets/IconsViewWidget.h"
#include "app/widgets/MenuActions.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "platform/AppProfile.h"
#include "tests/ui/MenuProbe.h"
#include "ui/ButtonFace.h"
#include "ui/ButtonST.h"
#include "ui/ControlId.h"
#include "ui/FakeMainWindow.h"
#include "ui/IconSlider.h"
#include "ui/Ports.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenuBar>
#include <QSlider>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace qn::app;

namespace {

class MainWindowStrip : public MainWindowFixture
{
protected:
    std::unique_ptr<CQuindelDlgWidget> Open()
    {
        auto w = OpenWindow();
        m_strip = w->Strip();
        m_slider = static_cast<CIconSlider*>(qn::ui::FindControl(w.get(), kIdStripSlider));
        return w;
    }

    void Wheel(int delta)
    {
        const QPointF at(10, 10);
        QWheelEvent event(at, m_strip->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_strip, &event);
    }

    int StripPos() const { return m_strip->Model().GetScrollPos(); }

    // A click on the middle of image index's cell, with kMkShift / kMkControl flags.
    void ClickCell(int index, unsigned flags)
    {
        for (const SStripCell& cell : m_strip->Model().VisibleCells()) {
            if (cell.index == index) {
                const POINT at { (cell.cell.left + cell.cell.right) / 2,
                    (cell.cell.top + cell.cell.bottom) / 2 };
                m_strip->Model().OnLButtonDown(flags, at);
                m_strip->Model().OnLButtonUp(flags);
                return;
            }
        }
        FAIL() << "no cell of image " << index << " in view";
    }

    CIconsViewWidget* m_strip = nullptr;
    CIconSlider* m_slider = nullptr;
};

// The slider is the strip's scroll bar: hidden with the strip widened over it while the
// cells fit, shown with the strip narrowed when they do not; moving it, or turning the wheel
// over the strip (20 pixels a notch), scrolls the strip, never past either end.
TEST_F(MainWindowStrip, SliderAndWheelScrollTheStrip)
{
    auto w = Open();
    EXPECT_FALSE(m_slider->isVisible());
    EXPECT_EQ(m_strip->geometry().right(), m_slider->geometry().right());

    for (int i = 0; i < 20; ++i)
        w->Document().AddImage(32, 32, 32, nullptr, false);
    const int max = m_strip->Model().ScrollMax();
    ASSERT_GT(max, 100);
    EXPECT_TRUE(m_slider->isVisible());
    EXPECT_EQ(m_slider->maximum(), max);
    EXPECT_EQ(m_strip->geometry().right() + 1, m_slider->geometry().left()) << "the strip ends at the slider";

    m_slider->setValue(50);
    w->OnCommand(kIdStripSlider);
    EXPECT_EQ(StripPos(), 50);
    Wheel(-120);
    EXPECT_EQ(StripPos(), 70);
    EXPECT_EQ(m_slider->value(), 70);
    Wheel(240);
    EXPECT_EQ(StripPos(), 30);
    Wheel(1200);
    EXPECT_EQ(StripPos(), 0);
    Wheel(-120 * 1000);
    EXPECT_EQ(StripPos(), max);

    // Choosing an image brings its cell into view.
    w->Document().SelectImage(3);
    EXPECT_LT(StripPos(), max);
    EXPECT_EQ(m_slider->value(), StripPos());
    w->Document().SelectImage(20);
    EXPECT_EQ(StripPos(), max);
}

// A quarter turn of an image that is not square changes its cell's height: the slider's range
// follows the turn and its undo.
TEST_F(MainWindowStrip, SliderRangeFollowsATurnAndItsUndo)
{
    auto w = Open();
    for (int i = 0; i < 12; ++i)
        w->Document().AddImage(32, 8, 32, nullptr, false);
    w->Document().SelectImage(12);
    ASSERT_EQ(w->Document().GetCurrentImage()->GetHeight(), 8);
    const int before = m_strip->Model().ScrollMax();
    ASSERT_GT(before, 0);
    EXPECT_EQ(m_slider->maximum(), before);
    auto choose = [&w](int command) {
        QAction* action = OpenedAction(w->MainMenu(), command);
        ASSERT_NE(action, nullptr) << command;
        ASSERT_TRUE(action->isEnabled()) << command;
        action->trigger();
    };
    choose(kCmdRotateClockwise);
    EXPECT_NE(m_strip->Model().ScrollMax(), before);
    EXPECT_EQ(m_slider->maximum(), m_strip->Model().ScrollMax());
    choose(kCmdUndo);
    EXPECT_EQ(m_slider->maximum(), before);
}

// The buttons beside the strip act on its further selection like their menu items: the depth
// button converts the current and the selected images, the delete button removes them all,
// and adding, moving or starting a new document empties the selection.
TEST_F(MainWindowStrip, ButtonsActOnTheFurtherSelection)
{
    auto w = Open();
    CQuindelDlg& doc = w->Document();
    for (int i = 0; i < 4; ++i)
        doc.AddImage(16, 16, 32, nullptr, false);
    doc.SelectImage(1);
    ClickCell(3, kMkControl);
    ClickCell(4, kMkControl);
    ASSERT_EQ(m_strip->Model().ExtraSelection(), (std::vector<int> { 3, 4 }));

    w->Button(kIdDepthButton)->m_nMenuResult = kCmdDepth8;
    w->OnCommand(kIdDepthButton);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(doc.GetImageDepth(i), i == 1 || i >= 3 ? 8u : 32u) << i;

    ScriptedRunner yes([](QDialog& dialog) { dialog.done(IDYES); });
    w->OnCommand(kIdDeleteButton);
    EXPECT_EQ(doc.GetImageCount(), 2);
    EXPECT_TRUE(m_strip->Model().ExtraSelection().empty());

    for (int command : { int(kIdAddButton), int(kIdMoveUpButton), int(kIdNewIconButton) }) {
        doc.m_bModified = false;
        doc.SelectImage(doc.GetImageCount() - 1);
        ClickCell(0, kMkControl);
        ASSERT_FALSE(m_strip->Model().ExtraSelection().empty());
        w->Button(kIdAddButton)->m_nMenuResult = kCmdAdd32x32x32;
        w->OnCommand(command);
        EXPECT_TRUE(m_strip->Model().ExtraSelection().empty()) << command;
    }
}

// The strip's 3D frame lies on its outermost pixels, inside which the current image's cell
// is framed in black on all four sides.
TEST_F(MainWindowStrip, CurrentCellFrameShowsInsideTheStripFrame)
{
    auto w = Open();
    const QImage shot = m_strip->grab().toImage();
    const SStripCell cell = m_strip->Model().VisibleCells().at(0);
    const int midY = (cell.cell.top + cell.cell.bottom) / 2;
    const int midX = shot.width() / 2;
    const QRgb black = qRgb(0, 0, 0);
    EXPECT_EQ(shot.pixel(cell.cell.left, midY), black);
    EXPECT_EQ(shot.pixel(cell.cell.right - 1, midY), black);
    EXPECT_EQ(shot.pixel(midX, cell.cell.top), black);
    EXPECT_EQ(shot.pixel(midX, cell.cell.bottom - 1), black);
    const COLORREF dark = qn::ui::OffsetColor(m_strip->Model().m_frameColor, -kStripFrameShade);
    const COLORREF light = qn::ui::OffsetColor(m_strip->Model().m_frameColor, kStripFrameShade);
    auto rgb = [](COLORREF c) { return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); };
    EXPECT_EQ(shot.pixel(0, midY), rgb(dark));
    EXPECT_EQ(shot.pixel(midX, 0), rgb(dark));
    EXPECT_EQ(shot.pixel(shot.width() - 1, midY), rgb(light));
    EXPECT_EQ(shot.pixel(midX, shot.height() - 1), rgb(light));
}

// A rate typed or set with the slider goes to the current and the further selected frames.
TEST_F(MainWindowStrip, RateGoesToTheFurtherSelection)
{
    auto w = Open();
    CQuindelDlg& doc = w->Document();
    doc.NewDocument(kDocumentAniCursor);
    for (int i = 0; i < 2; ++i)
        doc.AddImage(32, 32, 32, nullptr, false);
    doc.SelectImage(0);
    ClickCell(2, kMkControl);
    const unsigned untouched = doc.GetRate(1);
    auto* slider = static_cast<QSlider*>(qn::ui::FindControl(w.get(), kIdRateSlider));
    ASSERT_NE(slider, nullptr);
    slider->setValue(int(untouched) + 7);
    w->OnCommand(kIdRateSlider);
    EXPECT_EQ(doc.GetRate(0), untouched + 7);
    EXPECT_EQ(doc.GetRate(1), untouched);
    EXPECT_EQ(doc.GetRate(2), untouched + 7);

    // Typing a rate sets it the same way, and the speed slider starts again from the
    // rates just set; the field is not rewritten under the user's fingers.
    auto* speed = static_cast<QSlider*>(qn::ui::FindControl(w.get(), kIdSpeedSlider));
    auto* edit = static_cast<QLineEdit*>(qn::ui::FindControl(w.get(), kIdRateEdit));
    ASSERT_NE(speed, nullptr);
    ASSERT_NE(edit, nullptr);
    speed->setValue(10);
    w->OnCommand(kIdSpeedSlider);
    EXPECT_EQ(doc.GetRate(0), 2 * (untouched + 7));
    edit->setText("12");
    EXPECT_EQ(doc.GetRate(0), 12u);
    EXPECT_EQ(doc.GetRate(1), untouched);
    EXPECT_EQ(doc.GetRate(2), 12u);
    EXPECT_EQ(speed->value(), 0);
    EXPECT_EQ(m_strip->Model().VisibleCells().at(2).label, "N 3 - 12 jifs");
    edit->setText("");
    EXPECT_EQ(doc.GetRate(0), 0u);
    EXPECT_EQ(edit->text(), "");
}

// The rate box's edit menu speaks the menu's words, and what it pastes is a typed rate.
TEST_F(MainWindowStrip, RateBoxOffersTheEditMenu)
{
    auto w = Open();
    CQuindelDlg& doc = w->Document();
    doc.NewDocument(kDocumentAniCursor);
    auto* edit = static_cast<QLineEdit*>(qn::ui::FindControl(w.get(), kIdRateEdit));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(qn::test::ReadKeyboardMenu(edit).items, "Undo|-|Copy|Cut|Paste");
    QApplication::clipboard()->setText("21");
    edit->selectAll();
    qn::test::ReadKeyboardMenu(edit, "Paste");
    EXPECT_EQ(doc.GetRate(0), 21u);
}

// The strip and its slider keep to the column under the move buttons when the window grows
// or shrinks, also when the slider shows or hides on the way.
TEST_F(MainWindowStrip, StripFollowsTheWindowWhenItIsResized)
{
    auto w = Open();
    auto check = [&](const QSize& size, bool sliderShown) {
        w->resize(size);
        const QRect nowUp = qn::ui::FindControl(w.get(), kIdMoveUpButton)->geometry();
        const QRect nowDown = qn::ui::FindControl(w.get(), kIdMoveDownButton)->geometry();
        EXPECT_EQ(m_slider->isVisible(), sliderShown) << size.width();
        EXPECT_EQ(m_strip->geometry().left(), nowUp.left()) << size.width();
        EXPECT_EQ(m_slider->geometry().right(), nowDown.right()) << size.width();
        if (sliderShown)
            EXPECT_EQ(m_strip->geometry().right() + 1, m_slider->geometry().left()) << size.width();
        else
            EXPECT_EQ(m_strip->geometry().right(), nowDown.right()) << size.width();
    };
    for (const QSize& size : { QSize(900, 760), QSize(560, 530), QSize(1000, 900) })
        check(size, false);
    for (int i = 0; i < 20; ++i)
        w->Document().AddImage(32, 32, 32, nullptr, false);
    for (const QSize& size : { QSize(900, 760), QSize(560, 530) })
        check(size, true);
}

// The colour popup as the strip opens it: where, and with which colour.
class RecordingPicker : public qn::ui::ColourPicker
{
public:
    RecordingPicker() { qn::ui::SetColourPicker(this); }
    ~RecordingPicker() override { qn::ui::SetColourPicker(nullptr); }
    COLORREF PickColour(QWidget*, QPoint at, COLORREF colour) override
    {
        opened.emplace_back(at, colour);
        return answer;
    }
    COLORREF answer = qn::ui::kNoColour;
    std::vector<std::pair<QPoint, COLORREF>> opened;
};

// The colour behind the selected images comes from "Preview color", is chosen by the user
// (menu or double click) in the program's colour popup, 10 pixels into the strip, and goes
// back to the settings when the window closes.
TEST_F(MainWindowStrip, SelectionColourIsChosenAndKept)
{
    WriteProfileInt("", "Preview color", 0x123456);
    {
        auto w = Open();
        EXPECT_EQ(m_strip->Model().m_selectionColor, 0x123456u);
        RecordingPicker picker;
        picker.answer = 0x302010;
        w->ChooseStripColor();
        EXPECT_EQ(m_strip->Model().m_selectionColor, 0x302010u);
        ASSERT_EQ(picker.opened.size(), 1u);
        EXPECT_EQ(picker.opened[0].first, m_strip->mapToGlobal(QPoint(10, 10)));
        EXPECT_EQ(picker.opened[0].second, 0x123456u);
        picker.answer = qn::ui::kNoColour;
        w->ChooseStripColor();
        EXPECT_EQ(m_strip->Model().m_selectionColor, 0x302010u);
        w->Document().m_bModified = false;
        EXPECT_TRUE(Exit(*w));
    }
    EXPECT_EQ(GetProfileInt("", "Preview color", 0), 0x302010);
}

} // namespace
