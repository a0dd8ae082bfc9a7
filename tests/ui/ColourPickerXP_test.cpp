/*
 * Tests CColourPickerXP, the button that opens a CColourPopupXP, through its signals, its keys,
 * its painted face and DDX_ColourPicker. SetUp places the picker in a RecordingDialog under id
 * 1234 with colour 0x010203. It connects all five notification signals to lambdas that check the
 * id and log the signal's name and colour. Heard appends the dialog's commands to that log and
 * hands the log over, so each check sees the order in which reports and commands arrived.
 * ArrowCountingPicker overrides RedrawArrow to count how often the arrow alone is repainted.
 */
#include "platform/AppProfile.h"
#include "tests/ui/ColourPopupInput.h"
#include "tests/ui/RecordingDialog.h"
#include "testutil/TempSettings.h"
#include "ui/ColourPickerXP.h"
#include "ui/ColourPopupXP.h"
#include "ui/ControlId.h"
#include "ui/GdiPaint.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <gtest/gtest.h>

using namespace qn::ui;
using qn::test::CellCentre;
using qn::test::Click;
using qn::test::Key;
using qn::test::RecordingDialog;

namespace {

constexpr int kPickerId = 1234;
constexpr int kRedCell = 40;
constexpr COLORREF kRed = 0x0000FF;

class ColourPickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Popup state shared between instances is reset, so one test's history or mode does not
        // reach the next.
        ResetColourPopupShared();
        picker = new CColourPickerXP(&dialog);
        SetControlId(picker, kPickerId);
        picker->setGeometry(10, 10, 80, 24);
        // 0x010203 is on no palette cell, so a named pick is always a visible change.
        picker->SetColour(0x010203);
        dialog.resize(200, 100);
        dialog.show();
        // The loop runs over member-function pointers; each lambda captures its own signal so the
        // log can name it.
        for (auto signal : { &CColourPickerXP::SelChange, &CColourPickerXP::DropDown,
                 &CColourPickerXP::CloseUp, &CColourPickerXP::SelEndOk, &CColourPickerXP::SelEndCancel })
            QObject::connect(picker, signal, [this, signal](COLORREF colour, int id) {
                EXPECT_EQ(id, kPickerId);
                heard.push_back({ Name(signal), colour });
            });
    }
    void TearDown() override { ResetColourPopupShared(); }

    using Signal = void (CColourPickerXP::*)(COLORREF, int);
    // Maps a signal pointer back to a short name; anything not matched earlier is logged as the
    // cancel signal.
    static std::string Name(Signal signal)
    {
        return signal == &CColourPickerXP::SelChange ? "change"
            : signal == &CColourPickerXP::DropDown   ? "drop-down"
            : signal == &CColourPickerXP::CloseUp    ? "close-up"
            : signal == &CColourPickerXP::SelEndOk   ? "ok"
                                                     : "cancel";
    }
    struct SHeard
    {
        std::string what;
        COLORREF colour;
        // Defaulted equality lets whole logs be compared with a single EXPECT_EQ.
        friend bool operator==(const SHeard&, const SHeard&) = default;
    };
    // What the parent heard since the last call: the reports, then the commands.
    std::vector<SHeard> Heard()
    {
        // Queued command messages are delivered before the list is read.
        QApplication::processEvents();
        for (int id : std::exchange(dialog.commands, {}))
            heard.push_back({ "command " + std::to_string(id), 0 });
        return std::exchange(heard, {});
    }
    void ClickCell(int cell)
    {
        // The popup exists only while it is open; Popup() is null otherwise, as the tests check.
        CColourPopupXP* popup = picker->Popup();
        Click(popup, CellCentre(*popup, cell));
    }

    // Members are destroyed in reverse order, so these settings outlive the dialog and the picker
    // it owns.
    qn::test::TempSettings settings;
    RecordingDialog dialog;
    CColourPickerXP* picker = nullptr;
    std::vector<SHeard> heard;
};

} // namespace

TEST_F(ColourPickerTest, AChosenColourIsShownAndReportedAfterTheCloseUp)
{
    // Opening reports the current colour twice: first a change, then the drop-down.
    picker->click();
    ASSERT_NE(picker->Popup(), nullptr);
    EXPECT_TRUE(picker->IsOpen());
    EXPECT_EQ(Heard(), (std::vector<SHeard> { { "change", 0x010203 }, { "drop-down", 0x010203 } }));

    // The click helper sends a move first, so the hover's change report comes before the close-up.
    ClickCell(kRedCell);
    EXPECT_EQ(picker->GetColour(), kRed);
    EXPECT_FALSE(picker->IsOpen());
    // The end runs close-up, ok, a further change with the new colour, and only then the command
    // carrying the picker's id.
    EXPECT_EQ(Heard(),
        (std::vector<SHeard> { { "change", kRed }, { "close-up", kRed }, { "ok", kRed }, { "change", kRed },
            { "command 1234", 0 } }))
        << "the hover, then the end; the click itself never reaches the parent";
    EXPECT_EQ(picker->Popup(), nullptr) << "the popup is gone once its report is through";
}

TEST_F(ColourPickerTest, AcceptingTheColourShownOrCancellingChangesNothing)
{
    struct SCase
    {
        int key;
        std::vector<SHeard> heard;
    };
    // Return accepts the colour still shown and Escape cancels; in both cases the picker's colour
    // stays 0x010203.
    const SCase cases[] = {
        { Qt::Key_Return, { { "close-up", 0x010203 }, { "ok", 0x010203 } } },
        { Qt::Key_Escape, { { "close-up", 0x010203 }, { "cancel", 0x010203 } } },
    };
    for (const SCase& c : cases) {
        Key(picker, Qt::Key_Down);
        ASSERT_NE(picker->Popup(), nullptr) << "Down opens the popup";
        // The opening reports are dropped so only the key's reports are compared.
        Heard();
        Key(picker->Popup(), c.key);
        EXPECT_EQ(Heard(), c.heard) << "key " << c.key;
        EXPECT_EQ(picker->GetColour(), 0x010203u);
    }
    Key(picker, Qt::Key_Up);
    EXPECT_EQ(picker->Popup(), nullptr) << "Up does not open it";
    // F4 opens the popup like Down does; Up does not.
    Key(picker, Qt::Key_F4);
    EXPECT_NE(picker->Popup(), nullptr) << "F4 does";
}

TEST_F(ColourPickerTest, TrackingShowsTheColourUnderThePointer)
{
    // Without tracking, a selection in the open popup leaves the picker alone; with tracking, the
    // picker shows the cell's colour at once.
    for (bool track : { false, true }) {
        picker->SetColour(0x010203);
        picker->SetTrackSelection(track);
        picker->click();
        // ChangeSelection moves the hot cell as the pointer would, without any mouse event.
        picker->Popup()->ChangeSelection(kRedCell);
        EXPECT_EQ(picker->GetColour(), track ? kRed : 0x010203u);
        Key(picker->Popup(), Qt::Key_Escape);
        EXPECT_EQ(picker->GetColour(), 0x010203u) << "a cancel shows the colour at opening again";
        // This round's reports are dropped before the next round.
        Heard();
    }
}

TEST_F(ColourPickerTest, TheComboStyleNamesTheColourAndTakesItsTextsHeight)
{
    // Combo style sets the height from the font, 8 pixels above the text height, and keeps the
    // width of 80.
    picker->SetComboStyle(true);
    EXPECT_EQ(picker->height(), picker->fontMetrics().height() + 8);
    EXPECT_EQ(picker->width(), 80);
    // The top byte is masked off, so 0xFF00FF00 becomes 0x00FF00.
    picker->SetDefaultColour(0xFF00FF00);
    EXPECT_EQ(picker->GetDefaultColour(), 0x00FF00u);
    // A colour equal to the default shows the default text.
    picker->SetColour(0x00FF00);
    EXPECT_EQ(picker->ShownText(), "Automatic");
    // 0x0080FF is R 255, G 128, B 0; with only one letter given, the other two places print blank.
    picker->SetColour(0x0080FF);
    picker->SetComponentLetters("X");
    EXPECT_EQ(picker->ShownText(), "X:255  :128  :0");
    EXPECT_FALSE(picker->grab().isNull());
}

// What the owner sets reaches the face (names, values, the arrow), the popup's default cell and
// the settings section the popup keeps its mode in.
TEST_F(ColourPickerTest, TheOwnersSettingsReachTheFaceAndThePopup)
{
    // By default the arrow is shown, and values, combo style and tracking are off.
    EXPECT_TRUE(picker->GetShowArrow());
    EXPECT_FALSE(picker->GetShowValues());
    EXPECT_FALSE(picker->GetComboStyle());
    EXPECT_FALSE(picker->GetTrackSelection());

    picker->SetColour(0x00FF00);
    // A point just inside the arrow's area, at mid height.
    const QPoint inArrow(picker->ArrowRect().left() + 2, picker->height() / 2);
    for (bool arrow : { true, false }) {
        // With the arrow hidden the swatch fills its place, so the probe pixel turns green.
        picker->SetShowArrow(arrow);
        EXPECT_EQ(picker->GetShowArrow(), arrow);
        EXPECT_EQ(picker->grab().toImage().pixelColor(inArrow) == QColor(Qt::green), !arrow)
            << "without the arrow the swatch takes its place; arrow " << arrow;
    }

    picker->SetComboStyle(true);
    EXPECT_TRUE(picker->GetComboStyle());
    picker->SetColour(kRed);
    // Red is on the palette, so its name is shown.
    EXPECT_EQ(picker->ShownText(), "Red");
    picker->SetShowValues(true);
    EXPECT_TRUE(picker->GetShowValues());
    EXPECT_EQ(picker->ShownText(), "Red (R:255 G:0 B:0)");
    picker->SetColour(0x0080FF);
    // 0x0080FF has no name, so only the values show.
    EXPECT_EQ(picker->ShownText(), "R:255 G:128 B:0");
    picker->SetDefaultColour(0x0080FF);
    // Once the colour equals the default, the default text takes precedence over the values.
    picker->SetDefaultText("None");
    EXPECT_EQ(picker->ShownText(), "None");

    // The section names where the popup stores its mode.
    picker->SetSection("Picker colours");
    picker->click();
    ASSERT_NE(picker->Popup(), nullptr);
    EXPECT_EQ(picker->Popup()->ChosenCell(), kCellDefault) << "the default text gives the popup its default cell";
    Key(picker->Popup(), Qt::Key_Escape);
    // Closing writes the starting mode, 0, under COLOR_MODE in that section.
    EXPECT_EQ(GetProfileInt("Picker colours", "COLOR_MODE", -1), 0) << "the mode is kept in the picker's section";
    Heard();
}

TEST_F(ColourPickerTest, DialogDataExchangeGoesBothWays)
{
    // With saveAndValidate false the exchange copies the variable into the control; with true it
    // reads the control back.
    CDataExchange exchange { &dialog, false };
    COLORREF value = 0x445566;
    DDX_ColourPicker(&exchange, kPickerId, value);
    EXPECT_EQ(picker->GetColour(), 0x445566u);
    picker->SetColour(0x778899);
    exchange.saveAndValidate = true;
    DDX_ColourPicker(&exchange, kPickerId, value);
    EXPECT_EQ(value, 0x778899u);
    // Id 999 names no control, so the value is left as it was.
    DDX_ColourPicker(&exchange, 999, value);
    EXPECT_EQ(value, 0x778899u) << "no such control: nothing changes";
}

namespace {

class ArrowCountingPicker : public CColourPickerXP
{
public:
    using CColourPickerXP::CColourPickerXP;
    // Counts each arrow-only repaint, then repaints as the base class does.
    void RedrawArrow() override
    {
        ++arrowRedraws;
        CColourPickerXP::RedrawArrow();
    }
    int arrowRedraws = 0;
};

} // namespace

// A drop-down list shows the pointer on its arrow: only that part is repainted as the pointer
// comes and goes; a plain button repaints whole.
TEST(ColourPickerArrowTest, HoveringADropDownListRepaintsItsArrowOnly)
{
    for (bool combo : { false, true }) {
        // A fresh picker each round, so the count starts at zero.
        ArrowCountingPicker picker;
        picker.resize(80, 24);
        picker.SetComboStyle(combo);
        QEnterEvent enter(QPointF(70, 10), QPointF(70, 10), QPointF(70, 10));
        // Entering and then leaving toggles the hot state once in each direction.
        QApplication::sendEvent(&picker, &enter);
        EXPECT_TRUE(picker.IsHot());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&picker, &leave);
        EXPECT_FALSE(picker.IsHot());
        // Combo style redraws only the arrow, once on enter and once on leave; the plain button
        // repaints whole instead.
        EXPECT_EQ(picker.arrowRedraws, combo ? 2 : 0);
        // The arrow sits flush with the right edge: on an 80-pixel face its rect ends at x 79.
        EXPECT_EQ(picker.ArrowRect().right(), picker.width() - 1);
        EXPECT_EQ(picker.ArrowRect().width(), picker.ArrowWidth());
    }
}

TEST(ColourPickerArrowTest, ArrowsPointWhereTheirDirectionSays)
{
    // Each case names points the triangle must cover and a corner it must leave white, inside a 9
    // by 9 box.
    struct Case
    {
        int direction;
        QPoint filled[2]; // the middle of the base and a pixel just short of the apex
        QPoint empty; // a corner beside the apex
    };
    const Case cases[] = {
        { CColourPickerXP::kArrowDown, { { 4, 0 }, { 4, 7 } }, { 0, 8 } },
        { CColourPickerXP::kArrowUp, { { 4, 8 }, { 4, 1 } }, { 0, 0 } },
        { CColourPickerXP::kArrowLeft, { { 8, 4 }, { 1, 4 } }, { 0, 0 } },
        { CColourPickerXP::kArrowRight, { { 0, 4 }, { 7, 4 } }, { 8, 8 } },
    };
    for (const Case& c : cases) {
        // RGB32 has no alpha, so pixel colours compare exactly with QColor.
        QImage image(9, 9, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The painter is ended when the block closes, before any pixel is read.
            QPainter dc(&image);
            CColourPickerXP::DrawArrow(dc, QRect(0, 0, 9, 9), c.direction, Rgb(0, 0, 255));
        }
        for (QPoint p : c.filled)
            EXPECT_EQ(image.pixelColor(p), QColor(Qt::blue)) << c.direction << " " << p.x() << "," << p.y();
        EXPECT_EQ(image.pixelColor(c.empty), QColor(Qt::white)) << c.direction;
    }
    QImage untouched(9, 9, QImage::Format_RGB32);
    untouched.fill(Qt::white);
    QImage drawn = untouched;
    {
        QPainter dc(&drawn);
        // Direction 4 matches none of the four cases and leaves the image unchanged.
        CColourPickerXP::DrawArrow(dc, QRect(0, 0, 9, 9), 4, Rgb(0, 0, 255));
    }
    EXPECT_EQ(drawn, untouched);
}
