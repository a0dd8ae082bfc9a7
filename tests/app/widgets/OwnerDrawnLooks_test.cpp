// Every owner-drawn control in each of its states under every choice of the options window
// (button fill, button rings, fading, colour scheme or the user's colours, line pattern),
// rendered and read back at chosen pixels against the colours the painting steps give. A
// second test walks every window of the program's catalogue, and the colour popup, so that a
// control kind nobody put in the table fails it.

#include "app/CommandIds.h"
#include "app/FakeDocumentHost.h"
#include "app/RecordingMenuPort.h"
#include "app/widgets/AboutDlg.h"
#include "app/widgets/IconsViewWidget.h"
#include "app/widgets/MainMenuBar.h"
#include "app/widgets/MainWindowFixture.h"
#include "app/widgets/OwnerDrawnLooksModel.h"
#include "app/widgets/ProgramWindowCatalogue.h"
#include "canvas/ColorGradientBarST.h"
#include "canvas/widgets/ColorGradientBarSTWidget.h"
#include "effects/widgets/EffectDlg.h"
#include "image/Dib.h"
#include "platform/AppProfile.h"
#include "ui/BitmapView.h"
#include "ui/ButtonST.h"
#include "ui/ButtonStyle.h"
#include "ui/ChoiceWindowBtn.h"
#include "ui/ColorButton.h"
#include "ui/ControlIds.h"
#include "ui/GdiPaint.h"
#include "ui/IconSlider.h"
#include "ui/MenuStyle.h"
#include "ui/SysColors.h"
#include "ui/ToolDlg.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <type_traits>

using namespace qn::test;
using namespace qn::ui;

namespace {

// ---- The options ----

struct SScheme
{
    const char* name;
    SInterfaceColors colours;
    COLORREF toolbar;
};

// The first start's colours (top, bottom and middle alike), "Silver" (a gradient from top to
// bottom), and user colours dark enough to clamp every offset at black.
const SScheme kSchemes[] = {
    { "first start", { 0xF1D8C0, 0xF5E4D3, 0xEAEAEA, 0xEAEAEA, 0xEAEAEA, 0xFFFFFF }, 0xEAEAEA },
    { "Silver", { 0xE3DFE0, 0xFCF8F9, 0xFFFFFF, 0xECE8E9, 0xCFCBCC, 0xFCF8F9 }, 0xE3DFE0 },
    { "user", { 0x102030, 0x203040, 0x303030, 0x404040, 0x080808, 0x505050 }, 0x201008 },
};
constexpr int kLinePatterns[] = { 0, 8 };

struct SOptions
{
    int fill;
    int preset;
    bool fade;
    const SScheme* scheme;
    int lines;
};

std::string Describe(const SOptions& o)
{
    return "fill " + std::to_string(o.fill) + ", rings \"" + g_buttonStylePresets[size_t(o.preset)].name
        + "\", fade " + std::to_string(o.fade) + ", colours " + o.scheme->name + ", lines "
        + std::to_string(o.lines);
}

// ---- Reading the picture ----

struct SPicture
{
    QImage image;
    QPoint origin; // where the painted rectangle's (0, 0) lies in the image
    std::string what;
    int compared = 0;

    COLORREF At(int x, int y) const
    {
        const QRgb p = image.pixel(origin + QPoint(x, y));
        return Rgb(qRed(p), qGreen(p), qBlue(p));
    }
    void Expect(int x, int y, std::optional<COLORREF> expected, const char* part)
    {
        if (!expected)
            return;
        ++compared;
        EXPECT_EQ(At(x, y), *expected) << what << ": " << part << " at (" << x << ", " << y << ")";
    }
    // Column x and row y of a face across its whole rectangle.
    void ExpectFace(const SFace& face, int x, int y)
    {
        for (int row = face.rect.top; row < face.rect.bottom; ++row)
            Expect(x, row, FaceAt(face, x, row), "face column");
        for (int column = face.rect.left; column < face.rect.right; ++column)
            Expect(column, y, FaceAt(face, column, y), "face row");
    }
};

// Text drawn in a colour leaves at least one pixel wholly in it (the stems of "H"), whatever the
// font's smoothing does at the edges.
void ExpectInk(SPicture& picture, const QRect& area, COLORREF colour, const char* part)
{
    int found = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            found += picture.At(x, y) == colour;
    ++picture.compared;
    EXPECT_GT(found, 0) << picture.what << ": no pixel in " << part << " colour " << std::hex << colour;
}

SPicture Grab(QWidget& widget, const std::string& what)
{
    return SPicture { widget.grab().toImage().convertToFormat(QImage::Format_RGB32), {}, what };
}

// ---- The controls ----

enum class EState {
    Normal,
    Hot,
    Pressed,
    Checked,
    Disabled,
    Focused,
    Active,
    Inactive,
    HotFocused,
    HotEnd,
    Separator,
    Radio,
    HotChecked,
    Picture,
    HotPicture,
    DisabledPicture,
    Tilde
};

const char* StateName(EState s)
{
    static const char* names[] = { "normal", "hot", "pressed", "checked", "disabled", "focused", "active",
        "inactive", "hot and focused", "end button hot", "separator", "radio checked", "hot and checked",
        "with a picture", "hot, with a picture", "disabled, with a picture", "starting with ~" };
    return names[int(s)];
}

// Pictures in one colour each, so that every pixel of them tells where it was drawn.
constexpr COLORREF kIconColour = 0x3070B0, kDisabledIconColour = 0x60A020, kPictureColour = 0x9030C0;
constexpr COLORREF kCheckMarkColour = 0x00A0F0, kRadioMarkColour = 0xF0A000;

QIcon SolidIcon(COLORREF colour, int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(ToQColor(colour));
    return QIcon(pixmap);
}

struct SStage
{
    FakeMainWindow& fake;
    QWidget& host; // a shown, active window the controls sit in
    CIconsViewWidget& strip; // over a document of one image
    qn::app::CMenuPort& port;
    // The about box reads the stored colours as it opens: one is opened for each stored set.
    std::unique_ptr<CAboutDlg> about;
    const SScheme* aboutScheme = nullptr;
    // Made once, as they take long to make: they read the options as they paint.
    std::unique_ptr<CToolDlg> menuWindow; // with a menu strip
    std::unique_ptr<CChoiceWindowBtn> choices; // with its popup laid out
};

void MoveInto(QWidget& w, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(w.mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
        Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
}

void Focus(QWidget& w)
{
    w.setFocus();
    EXPECT_TRUE(w.hasFocus());
}

// What a fade leaves once it has run its course: the timer is driven by hand.
void SettleFade(CButtonST& b)
{
    for (int i = 0; i <= CButtonST::kFadeSteps; ++i)
        b.OnTimer(kTimerFade);
}

// A button in a state, and the face its steps give: the face colour (faded, or the hot one
// while hot or pressed), the pressed face when pressed (checked inverts it), else the hot face
// with the fade's share of its rings, else the normal one.
SFace PutButton(CButtonST& b, EState state, const SOptions& o)
{
    switch (state) {
    case EState::Hot:
        MoveInto(b, b.rect().center());
        break;
    case EState::Pressed:
        b.setDown(true);
        break;
    case EState::Checked:
        b.SetCheck(true);
        break;
    case EState::Disabled:
        b.setEnabled(false);
        break;
    case EState::Focused:
        Focus(b);
        break;
    default:
        break;
    }
    SettleFade(b);
    const bool hot = state == EState::Hot;
    const bool pressed = (state == EState::Pressed) != (state == EState::Checked);
    const int step = o.fade && (hot || state == EState::Checked) ? CButtonST::kFadeSteps : 0;
    EXPECT_EQ(b.FadeStep(), step);
    COLORREF face;
    if (o.fade) {
        auto mix = [&](int shift) {
            return (Channel(b.GetHotFaceColor(), shift) * step
                       + Channel(b.GetFaceColor(), shift) * (5 - step))
                / 5;
        };
        face = Rgb(mix(0), mix(8), mix(16));
    } else {
        face = hot || pressed ? b.GetHotFaceColor() : b.GetFaceColor();
    }
    const RECT r { 0, 0, b.width(), b.height() };
    if (pressed)
        return SFace { r, face, -1, 2, 0.0, g_buttonsStyle };
    if (hot)
        return SFace { r, face, -1, 1, step / 5.0, g_buttonsStyle };
    return SFace { r, face, -1, 0, 0.0, g_buttonsStyle };
}

// A button without caption or icon: its face alone, across its whole width and height.
template <class Button> void CheckFaceOnly(SStage& stage, EState state, const SOptions& o, const char* what)
{
    Button button(&stage.host);
    if constexpr (std::is_same_v<Button, CChoiceWindowBtn>)
        button.AddChoice("one", true); // enabled only while it holds a choice
    button.setGeometry(10, 10, 60, 24);
    button.show();
    const SFace face = PutButton(button, state, o);
    SPicture picture = Grab(button, what);
    picture.ExpectFace(face, 30, 12);
    EXPECT_GT(picture.compared, 60);
}

void CheckButton(SStage& stage, EState state, const SOptions& o)
{
    CheckFaceOnly<CButtonST>(stage, state, o, "button");
}

void CheckChoiceButton(SStage& stage, EState state, const SOptions& o)
{
    CheckFaceOnly<CChoiceWindowBtn>(stage, state, o, "choice list button");
}

// The choice list's popup: a frame in the shadow colour with one in the menu colour inside it,
// and the mark buttons on the system's button face (lighter by 3, by 15 while hot) in the
// interface's fill, rings and fade.
void CheckChoicePopup(SStage& stage, EState state, const SOptions& o)
{
    if (!stage.choices) {
        stage.choices = std::make_unique<CChoiceWindowBtn>(&stage.host);
        stage.choices->AddChoice("one", true);
        stage.choices->AddChoice("two", false);
        stage.choices->SetMarkButtons(true, "", "", "");
        stage.choices->setGeometry(10, 10, 150, 24);
        stage.choices->show();
        qobject_cast<CChoiceWindow*>(stage.choices->GetListCtrl()->parentWidget())->FillAndLayout();
    }
    auto* popup = qobject_cast<CChoiceWindow*>(stage.choices->GetListCtrl()->parentWidget());
    ASSERT_NE(popup, nullptr);
    CButtonST* button = popup->MarkButton(CChoiceWindow::kMarkAllId);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetFaceColor(), CButtonST::OffsetColor(GetSysColor(SysColor::ButtonFace), 3));
    EXPECT_EQ(button->GetHotFaceColor(), CButtonST::OffsetColor(GetSysColor(SysColor::ButtonFace), 15));
    const SFace face = PutButton(*button, state, o);
    SPicture picture = Grab(*popup, "choice list popup");
    const int w = popup->width(), h = popup->height();
    const COLORREF shadow = GetSysColor(SysColor::ButtonShadow), menu = GetSysColor(SysColor::Menu);
    picture.Expect(0, h / 2, shadow, "frame");
    picture.Expect(w - 1, h - 1, shadow, "frame");
    picture.Expect(1, h - 2, menu, "inner frame");
    picture.Expect(w - 2, 1, menu, "inner frame");
    picture.origin = button->pos();
    for (int y = 0; y < button->height(); ++y)
        picture.Expect(3, y, FaceAt(face, 3, y), "mark button's face");
    EXPECT_GT(picture.compared, 15);
    // Back to normal for the next state.
    button->setDown(false);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    SettleFade(*button);
}

// A button with a caption: in the hot text colour while hot or pressed, else in the text
// colour; disabled, embossed in the face colour lighter by 48 and, one pixel up and left,
// darker by 80.
void CheckCaptionedButton(SStage& stage, EState state, const SOptions& o)
{
    CButtonST button(&stage.host);
    button.setText("HHHH");
    button.SetTextColor(0x0000C0, false);
    button.SetHotTextColor(0xC00000, false);
    button.setGeometry(10, 10, 80, 26);
    button.show();
    const SFace face = PutButton(button, state, o);
    SPicture picture = Grab(button, "button with a caption");
    const bool pressed = (state == EState::Pressed) != (state == EState::Checked);
    const QRect text(8, 4, 64, 18);
    if (state == EState::Disabled) {
        ExpectInk(picture, text, CButtonST::OffsetColor(face.base, 48), "embossed light");
        ExpectInk(picture, text, CButtonST::OffsetColor(face.base, -80), "embossed dark");
    } else {
        ExpectInk(picture, text, state == EState::Hot || pressed ? 0xC00000 : 0x0000C0, "text");
    }
    for (int y = face.rect.top; y < face.rect.bottom; ++y)
        picture.Expect(3, y, FaceAt(face, 3, y), "face column");
}

// A button with an icon: 4 pixels from the left beside a caption, centred without one, centred
// in height, one pixel down and right while pressed. Disabled, its own disabled icon; without
// one, the icon's shape up and left in the face colour darker by 64, down and right lighter by
// 32, and in place darker by 32.
void CheckIconButton(SStage& stage, EState state, const SOptions& o, bool captioned)
{
    constexpr int kSide = 10, kWidth = 80, kHeight = 24;
    CButtonST button(&stage.host);
    if (captioned)
        button.setText("HH");
    button.SetIconHandles(SolidIcon(kIconColour, kSide),
        captioned ? SolidIcon(kDisabledIconColour, kSide) : QIcon(), kSide, kSide);
    button.setGeometry(10, 10, kWidth, kHeight);
    button.show();
    const SFace face = PutButton(button, state, o);
    SPicture picture = Grab(button, captioned ? "button with an icon and a caption" : "button with an icon");
    const bool pressed = (state == EState::Pressed) != (state == EState::Checked);
    const int x = (captioned ? 4 : (kWidth - kSide) / 2) + pressed, y = (kHeight - kSide) / 2 + pressed;
    const int last = kSide - 1, mid = kSide / 2;
    if (state != EState::Disabled || captioned) {
        const COLORREF colour = state == EState::Disabled ? kDisabledIconColour : kIconColour;
        for (const QPoint p : { QPoint(0, 0), QPoint(last, last), QPoint(mid, mid) })
            picture.Expect(x + p.x(), y + p.y(), colour, "icon");
    } else {
        picture.Expect(x - 1, y - 1, CButtonST::OffsetColor(face.base, -64), "embossed icon, up and left");
        picture.Expect(
            x + kSide, y + kSide, CButtonST::OffsetColor(face.base, 32), "embossed icon, down and right");
        picture.Expect(x + mid, y + mid, CButtonST::OffsetColor(face.base, -32), "embossed icon, in place");
    }
    for (const QPoint p :
        { QPoint(x - 2, y + mid), QPoint(x + mid, y - 2), QPoint(x + kSide + 1, y + kSide + 1) })
        picture.Expect(p.x(), p.y(), FaceAt(face, p.x(), p.y()), "face around the icon");
    EXPECT_GE(picture.compared, 3);
}

// A button with a drop-down menu: the face, and the separator of the arrow strip, a line in the
// face colour darker by 64 beside one lighter by 32.
void CheckMenuButton(SStage& stage, EState state, const SOptions& o)
{
    QMenu menu;
    menu.addAction("item");
    CButtonST button(&stage.host);
    button.SetMenu(&menu, 0, false);
    button.setGeometry(10, 10, 60, 24);
    button.show();
    const SFace face = PutButton(button, state, o);
    SPicture picture = Grab(button, "button with a menu");
    for (int y = face.rect.top; y < face.rect.bottom; ++y)
        picture.Expect(20, y, FaceAt(face, 20, y), "face column");
    const int arrowLeft = 60 - 15;
    for (int y = 4; y < 24 - 5; ++y) {
        picture.Expect(arrowLeft - 1, y, CButtonST::OffsetColor(face.base, -64), "separator, dark");
        picture.Expect(arrowLeft, y, CButtonST::OffsetColor(face.base, 32), "separator, light");
    }
    ExpectInk(picture, QRect(arrowLeft + 1, 4, 12, 16),
        state == EState::Disabled ? CButtonST::OffsetColor(face.base, -32) : 0, "arrow");
}

// The swatch: a flat face in its own colour, an outer ring of the toolbar colour darker at the
// top-left, and a black middle ring while hot or pressed, whatever the interface's style.
void CheckColourButton(SStage& stage, EState state, const SOptions& o)
{
    const SButtonStyle kSwatch { { SButtonStateStyle { { -64, 48, 0, -32, 0, 0 } },
        SButtonStateStyle { { -64, 48, -255, -255, 0, 0 } },
        SButtonStateStyle { { -64, 48, -255, -255, 0, 0 } } } };
    const SButtonStyle style = g_buttonsStyle;
    const int fill = g_buttonsBackground;
    CColorButton button(&stage.host);
    button.SetColor(0x2080C0, false);
    button.setGeometry(10, 10, 40, 20);
    button.show();
    SFace face = PutButton(button, state, o);
    face.style = kSwatch;
    face.fill = 0;
    face.base = 0x2080C0;
    SPicture picture = Grab(button, "colour button");
    picture.ExpectFace(face, 20, 10);
    EXPECT_GT(picture.compared, 40);
    EXPECT_EQ(g_buttonsStyle, style) << "the interface's style is back after painting";
    EXPECT_EQ(g_buttonsBackground, fill);
}

// The channel in the middle colour in a sunken frame, the end buttons, and the thumb: a face
// pressed in the global fill with only an outer ring, raised while enabled. A vertical slider is
// the horizontal one with x and y exchanged, but for the face's bands, which run across rows
// whichever way the slider lies.
void CheckSlider(SStage& stage, EState state, const SOptions& o, Qt::Orientation orientation)
{
    const SButtonStyle style = g_buttonsStyle;
    const SInterfaceColors& c = o.scheme->colours;
    const bool vertical = orientation == Qt::Vertical;
    // A point given along the slider and across it.
    auto at = [vertical](
                  int along, int across) { return vertical ? QPoint(across, along) : QPoint(along, across); };
    CIconSlider slider(orientation, &stage.host);
    slider.setGeometry(QRect(QPoint(10, 10), vertical ? QSize(20, 120) : QSize(120, 20)));
    slider.SetColors(c.middle, c.controls, c.onControls);
    slider.SetRangeAndPos(0, 100, 50);
    slider.show();
    const RECT thumb = slider.GetThumbRect();
    // The thumb is centred at the middle value; its length follows the host's font.
    ASSERT_NEAR(2 * (vertical ? thumb.top : thumb.left) + slider.m_thumbLength, 120, 1);
    const QPoint inThumb = at(vertical ? (thumb.top + thumb.bottom) / 2 : (thumb.left + thumb.right) / 2, 10);
    if (state == EState::Hot)
        MoveInto(slider, inThumb);
    if (state == EState::HotEnd)
        MoveInto(slider, at(5, 10));
    if (state == EState::Pressed)
        QTest::mousePress(&slider, Qt::LeftButton, {}, inThumb);
    if (state == EState::Disabled)
        slider.setEnabled(false);
    if (state == EState::Focused)
        Focus(slider);
    const bool enabled = state != EState::Disabled;
    const COLORREF thumbColour = state == EState::Hot || state == EState::Pressed ? c.onControls : c.controls;
    SPicture picture = Grab(slider, vertical ? "vertical slider" : "slider");
    auto expect = [&](int along, int across, std::optional<COLORREF> colour, const char* part) {
        const QPoint p = at(along, across);
        picture.Expect(p.x(), p.y(), colour, part);
    };
    expect(18, 5, c.middle, "channel");
    expect(0, 5, CButtonST::OffsetColor(c.middle, -64), "sunken frame, near end");
    expect(119, 5, CButtonST::OffsetColor(c.middle, 64), "sunken frame, far end");
    // An end button under the mouse is filled in the channel colour lighter by 25.
    const COLORREF nearButton = state == EState::HotEnd ? CButtonST::OffsetColor(c.middle, 25) : c.middle;
    expect(1, 5, CButtonST::OffsetColor(nearButton, 48), "near button, raised");
    expect(3, 3, nearButton, "near button");
    expect(15, 17, CButtonST::OffsetColor(nearButton, -48), "near button, raised");
    const SButtonStateStyle ring { { -48, 64, 0, 0, 0, 0 } };
    const SFace face { thumb, thumbColour, -1, 2, 1.0, SButtonStyle { { ring, ring, ring } } };
    const int thumbStart = vertical ? thumb.top : thumb.left;
    for (int across = 1; across < 19; ++across) {
        const QPoint p = at(thumbStart + 3, across);
        std::optional<COLORREF> expected = FaceAt(face, p.x(), p.y());
        if (enabled && OnFrame(thumb, p.x(), p.y()))
            expected = FrameColour(thumb, p.x(), p.y(), CButtonST::OffsetColor(thumbColour, 64),
                CButtonST::OffsetColor(thumbColour, -64));
        picture.Expect(p.x(), p.y(), expected, "thumb");
    }
    EXPECT_GT(picture.compared, 15);
    EXPECT_EQ(g_buttonsStyle, style) << "the interface's style is back after painting";
    if (state == EState::Pressed)
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, inThumb);
}

// A drop-down item on the item background; selected, on a pressed face in the controls colour
// darkened by 64 (a disabled item is never selected). A checked item shows the program's check
// or radio mark 16 x 16 at the middle of the picture's place less (8, 7), over the whole face
// when selected; a picture shows at its place 3 pixels in, embossed when disabled: its shape in
// the highlight colour one pixel down and right, then in the shadow colour in place.
void CheckMenuItem(SStage&, EState state, const SOptions& o)
{
    using E = EState;
    const bool selected = state == E::Hot || state == E::HotChecked || state == E::HotPicture;
    const bool disabled = state == E::Disabled || state == E::DisabledPicture;
    const bool picture = state == E::Picture || state == E::HotPicture || state == E::DisabledPicture;
    QStyleOptionMenuItem item;
    item.rect = QRect(0, 0, 120, 22);
    item.text = QStringLiteral("HHHH");
    item.menuItemType = QStyleOptionMenuItem::Normal;
    item.checkType = QStyleOptionMenuItem::NotCheckable;
    item.state = QStyle::State_Enabled;
    if (selected)
        item.state |= QStyle::State_Selected;
    if (disabled)
        item.state = QStyle::State_Selected;
    if (state == E::Checked || state == E::Radio || state == E::HotChecked) {
        item.checkType
            = state == E::Radio ? QStyleOptionMenuItem::Exclusive : QStyleOptionMenuItem::NonExclusive;
        item.checked = true;
    }
    if (picture)
        item.icon = SolidIcon(kPictureColour, 16);
    if (state == E::Separator) {
        item.menuItemType = QStyleOptionMenuItem::Separator;
        item.text.clear();
    }
    QImage image(120, 22, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    {
        QPainter p(&image);
        MenuStyle().drawControl(QStyle::CE_MenuItem, &item, &p, nullptr);
    }
    SPicture shot { image, {}, "menu item" };
    const COLORREF background = CButtonST::OffsetColor(GetSysColor(SysColor::Menu), 16);
    const SFace face { { 0, 0, 120, 22 }, CButtonST::OffsetColor(o.scheme->colours.controls, -64), -1, 2, 1.0,
        g_buttonsStyle };
    for (int y = 0; y < 22; ++y)
        shot.Expect(116, y,
            selected                              ? FaceAt(face, 116, y)
                : state == E::Separator && y == 0 ? std::nullopt
                                                  : std::optional<COLORREF>(background),
            "item");
    if (item.checked) {
        const COLORREF mark = state == E::Radio ? kRadioMarkColour : kCheckMarkColour;
        const int x = 3 + 8 - 8, y = 3 + 8 - 7;
        shot.Expect(x, y, mark, "mark");
        shot.Expect(x + 15, y + 15, mark, "mark");
        shot.Expect(x, y - 1, selected ? FaceAt(face, x, y - 1) : background, "above the mark");
    }
    if (picture) {
        const COLORREF light = GetSysColor(SysColor::ButtonHighlight),
                       dark = GetSysColor(SysColor::ButtonShadow);
        shot.Expect(3, 3, disabled ? dark : kPictureColour, "picture");
        shot.Expect(18, 18, disabled ? dark : kPictureColour, "picture");
        shot.Expect(19, 19, disabled ? light : background, "below the picture");
        shot.Expect(2, 3, background, "left of the picture");
        // Selected, the face leaves the picture's column.
        const SFace right { { 6 + 16, 0, 120, 22 }, face.base, -1, 2, 1.0, g_buttonsStyle };
        for (int y = 0; y < 22; ++y) {
            shot.Expect(6 + 16 - 1, y, background, "the picture's column");
            shot.Expect(
                6 + 16, y, selected ? FaceAt(right, 6 + 16, y) : background, "right of the picture's column");
        }
    }
    // A separator: a line along the top from past the icon column, in the shadow colour
    // lightened by half its blue's distance from 255.
    const QRect text(28, 1, 60, 20);
    if (state == E::Separator) {
        const COLORREF shadow = GetSysColor(SysColor::ButtonShadow);
        const COLORREF line = CButtonST::OffsetColor(shadow, (255 - Channel(shadow, 16)) / 2);
        shot.Expect(1 + 16 + 6, 0, line, "separator line");
        shot.Expect(1 + 16 + 5, 0, background, "before the separator line");
        shot.Expect(60, 1, background, "below the separator line");
    } else if (selected) {
        ExpectInk(shot, text, 0xFFFFFF, "selected text");
        ExpectInk(shot, text, CButtonST::OffsetColor(o.scheme->colours.controls, -96), "outline");
    } else if (disabled) {
        ExpectInk(shot, text, GetSysColor(SysColor::ButtonHighlight), "embossed light");
        ExpectInk(shot, text, GetSysColor(SysColor::GrayText), "grey text");
    } else {
        ExpectInk(shot, text, GetSysColor(SysColor::MenuText), "text");
    }
    EXPECT_GT(shot.compared, 10);
}

// A menu-bar item on the top colour darkened by 8; open, on the pressed face; under the mouse,
// in a raised frame. One whose text starts with '~' fills the rest of the bar too.
void CheckMenuBarItem(SStage&, EState state, const SOptions& o)
{
    QStyleOptionMenuItem item;
    item.rect = QRect(0, 0, 60, 20);
    item.text = QString::fromLatin1(state == EState::Tilde ? "~File" : "File");
    item.menuItemType = QStyleOptionMenuItem::Normal;
    item.state = QStyle::State_Enabled | QStyle::State_Active;
    if (state == EState::Hot)
        item.state |= QStyle::State_Selected;
    if (state == EState::Pressed)
        item.state |= QStyle::State_Selected | QStyle::State_Sunken;
    if (state == EState::Disabled)
        item.state = QStyle::State_Active;
    QImage image(200, 20, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    {
        QPainter p(&image);
        MenuStyle().drawControl(QStyle::CE_MenuBarItem, &item, &p, nullptr);
    }
    SPicture picture { image, {}, "menu bar item" };
    const COLORREF background = CButtonST::OffsetColor(o.scheme->colours.top, -8);
    picture.Expect(199, 10, state == EState::Tilde ? background : Rgb(255, 0, 255), "the rest of the bar");
    const RECT r { 0, 0, 60, 20 };
    const SFace face { r, CButtonST::OffsetColor(o.scheme->colours.controls, -64), -1, 2, 1.0,
        g_buttonsStyle };
    for (int y = 0; y < 20; ++y) {
        std::optional<COLORREF> expected = background;
        if (state == EState::Pressed)
            expected = FaceAt(face, 0, y);
        else if (state == EState::Hot && OnFrame(r, 0, y))
            expected = FrameColour(
                r, 0, y, GetSysColor(SysColor::ButtonHighlight), GetSysColor(SysColor::ButtonShadow));
        picture.Expect(0, y, expected, "left edge");
        if (state == EState::Pressed)
            picture.Expect(2, y, FaceAt(face, 2, y), "face");
    }
    EXPECT_GT(picture.compared, 15);
}

template <class Window> class Captioned : public Window
{
public:
    // With a port, a menu strip under the caption holds the program's menu bar, in a window
    // wide enough for all its items.
    explicit Captioned(qn::app::CMenuPort* port = nullptr)
    {
        this->resize(port ? 600 : 200, 80);
        auto* caption = new CCaptionControl(this);
        caption->setText("HHHH");
        caption->setGeometry(2, 2, this->width() - 4, 20);
        // Tool windows show their sizing mark.
        this->m_bResizable = std::is_same_v<Window, CToolDlg>;
        if (port) {
            QMenuBar* bar = CreateMainMenuBar(*port, nullptr);
            // The table's wide font is taller than a menu line: the bar would move its items
            // into its overflow button.
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(11);
            bar->setFont(font);
            CToolDlg::CreateMenuStrip(this, bar)->setGeometry(3, 25, this->width() - 6, 20);
        }
    }
};

struct SEffectWindow : CEffectDlg
{
    SEffectWindow()
        : CEffectDlg(nullptr)
    {
    }
};

// The menu strip: a sunken frame of the top colour (darker by 64 at the top and left, lighter
// by 48 at the bottom and right) around the menu bar, whose items lie on the top colour darker
// by 8, the '~' one to the end of the bar.
void CheckMenuStrip(SPicture& picture, QWidget& window, const QRect& strip, COLORREF top)
{
    const COLORREF dark = CButtonST::OffsetColor(top, -64), light = CButtonST::OffsetColor(top, 48);
    const int mid = strip.center().y();
    picture.Expect(strip.left(), mid, dark, "menu strip, left");
    picture.Expect(strip.center().x(), strip.top(), dark, "menu strip, top");
    picture.Expect(strip.right(), mid, light, "menu strip, right");
    picture.Expect(strip.center().x(), strip.bottom(), light, "menu strip, bottom");
    auto* bar = window.findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    const QList<QAction*> items = bar->actions();
    ASSERT_GE(items.size(), 2);
    ASSERT_TRUE(items.back()->text().startsWith('~'));
    const COLORREF background = CButtonST::OffsetColor(top, -8);
    for (QAction* item : items) {
        const QRect r = bar->actionGeometry(item).translated(bar->mapTo(&window, QPoint(0, 0)));
        picture.Expect(r.left(), r.top(), background, "menu bar item");
    }
    const QRect last = bar->actionGeometry(items.back()).translated(bar->mapTo(&window, QPoint(0, 0)));
    for (int x = last.right() + 1; x < strip.right(); ++x)
        picture.Expect(x, mid, background, "the rest of the bar");
    for (int x = strip.left() + 1; x < last.left(); ++x)
        picture.Expect(x, strip.top() + 1, background, "between the items");
}

// The caption on a face in the controls colour (darker while the window is inactive) in the
// global fill, state 0; the body from the top to the bottom colour with the line pattern; the
// window's frame.
template <class Window>
void CheckWindow(SStage& stage, EState state, const SOptions& o, const char* what,
    const std::function<COLORREF(int y, int height)>& row, Window* withMenuStrip = nullptr)
{
    const SInterfaceColors& c = o.scheme->colours;
    std::optional<Captioned<Window>> own;
    Window& tool = withMenuStrip ? *withMenuStrip : own.emplace();
    const bool menuStrip = withMenuStrip != nullptr;
    tool.show();
    QWidget* active = state == EState::Active ? static_cast<QWidget*>(&tool) : &stage.host;
    active->activateWindow();
    QApplication::setActiveWindow(active);
    ASSERT_EQ(tool.isActiveWindow(), state == EState::Active);
    SPicture picture = Grab(tool, what);
    const RECT caption { 2, 2, tool.width() - 2, 22 };
    const SFace face { caption, CButtonST::OffsetColor(c.controls, state == EState::Active ? -48 : -64), -1,
        0, 1.0, g_buttonsStyle };
    for (int y = caption.top; y < caption.bottom; ++y)
        picture.Expect(4, y, FaceAt(face, 4, y), "caption");
    ExpectInk(picture, QRect(6, 3, 60, 18), 0xFFFFFF, "caption text");
    ExpectInk(picture, QRect(6, 3, 60, 18), CButtonST::OffsetColor(c.controls, -96), "caption outline");
    const int w = tool.width(), h = tool.height();
    // The strip's frame reaches one row below the strip.
    const QRect strip = menuStrip
        ? static_cast<QWidget&>(tool).findChild<QMenuBar*>()->parentWidget()->geometry().adjusted(0, 0, 0, 1)
        : QRect();
    for (int y = caption.bottom; y < h - 1; ++y)
        if (!strip.contains(w / 2, y))
            picture.Expect(w / 2, y, row(y, h), "body");
    if (menuStrip)
        CheckMenuStrip(picture, tool, strip, c.top);
    picture.Expect(0, 40, CButtonST::OffsetColor(c.top, 96), "frame, left");
    picture.Expect(w - 1, 40, CButtonST::OffsetColor(c.bottom, -92), "frame, right");
    if (tool.m_bResizable) {
        picture.Expect(w - 5, h - 12, CButtonST::OffsetColor(c.bottom, -32), "sizing mark");
        picture.Expect(w - 12, h - 5, CButtonST::OffsetColor(c.bottom, -32), "sizing mark");
        picture.Expect(w - 8, h - 4, CButtonST::OffsetColor(c.bottom, 32), "sizing mark");
    }
    EXPECT_GT(picture.compared, 70);
}

// A tool window's body: lined rows of the top colour when top and bottom agree (every other row
// from the first darker), else rows from top to bottom, even ones lighter.
void CheckToolWindow(SStage& stage, EState state, const SOptions& o, bool menuStrip)
{
    const SInterfaceColors& c = o.scheme->colours;
    const int s = o.lines;
    if (menuStrip && !stage.menuWindow)
        stage.menuWindow = std::make_unique<Captioned<CToolDlg>>(&stage.port);
    CheckWindow<CToolDlg>(
        stage, state, o, menuStrip ? "tool window with a menu strip" : "tool window",
        [&](int y, int height) {
            const int y0 = 1, y1 = height - 1;
            if (c.top == c.bottom)
                return CButtonST::OffsetColor(c.top, (y - y0) % 2 == 0 && s != 0 ? -s : s);
            const double t = 1.0 - double(y - y0 - 1) / (y1 - y0 - 3), u = 1.0 - t;
            auto mix = [&](int shift) {
                return int(Channel(c.top, shift) * t + Channel(c.bottom, shift) * u) & 0xFF;
            };
            return CButtonST::OffsetColor(Rgb(mix(0), mix(8), mix(16)), y % 2 == 0 ? s : -s);
        },
        menuStrip ? stage.menuWindow.get() : nullptr);
}

// An effect dialog's body: rows from top to bottom over the whole client height, odd ones
// lighter.
void CheckEffectDialog(SStage& stage, EState state, const SOptions& o)
{
    const SInterfaceColors& c = o.scheme->colours;
    const int s = o.lines;
    CheckWindow<SEffectWindow>(stage, state, o, "effect dialog", [&](int y, int height) {
        const double t = 1.0 - double(y) / (height - 1);
        auto mix = [&](int shift) {
            return int(Channel(c.top, shift) * t + Channel(c.bottom, shift) * (1.0 - t));
        };
        return CButtonST::OffsetColor(Rgb(mix(0), mix(8), mix(16)), y % 2 == 1 ? s : -s);
    });
}

// The image strip's outermost pixels: the middle colour darker at the top and left, lighter at
// the bottom and right.
void CheckIconsStrip(SStage& stage, EState, const SOptions& o)
{
    stage.strip.Model().m_frameColor = o.scheme->colours.middle;
    SPicture picture = Grab(stage.strip, "image strip");
    const int w = stage.strip.width(), h = stage.strip.height();
    picture.Expect(0, h / 2, CButtonST::OffsetColor(o.scheme->colours.middle, -qn::app::kStripFrameShade),
        "frame, left");
    picture.Expect(
        w / 2, 0, CButtonST::OffsetColor(o.scheme->colours.middle, -qn::app::kStripFrameShade), "frame, top");
    picture.Expect(w - 1, h / 2, CButtonST::OffsetColor(o.scheme->colours.middle, qn::app::kStripFrameShade),
        "frame, right");
    picture.Expect(w / 2, h - 1, CButtonST::OffsetColor(o.scheme->colours.middle, qn::app::kStripFrameShade),
        "frame, bottom");
    EXPECT_EQ(picture.compared, 4);
}

// The gradient strip of the fill panel, in a frame of the middle colour: the selected stop's
// inner frame is sunken while exactly one of "under the mouse" and "focused" holds.
void CheckGradientBar(SStage&, EState state, const SOptions& o)
{
    CColorGradientBarST bar;
    const RECT client { 0, 0, 200, 20 };
    bar.SetClientRect(client);
    const COLORREF middle = o.scheme->colours.middle;
    bar.SetBorderColors(true, CButtonST::OffsetColor(middle, -64), CButtonST::OffsetColor(middle, 64));
    const int mid = 10;
    if (state == EState::Hot || state == EState::HotFocused || state == EState::Pressed)
        bar.OnMouseMove(bar.GetStopX(0) + 4, mid, false);
    if (state == EState::Pressed)
        bar.OnLButtonDown(bar.GetStopX(0) + 4, mid);
    const bool focused = state == EState::Focused || state == EState::HotFocused;
    CDib dib;
    bar.DrawItem(&dib, focused, GetSysColor(SysColor::ButtonShadow), GetSysColor(SysColor::ButtonHighlight));
    ASSERT_EQ(dib.GetWidth(), 200);
    QImage image(
        reinterpret_cast<const uchar*>(dib.GetPixels()), 200, dib.GetHeight(), QImage::Format_ARGB32);
    SPicture picture { image.copy(), {}, "gradient bar" };
    const COLORREF dark = CButtonST::OffsetColor(middle, -64), light = CButtonST::OffsetColor(middle, 64);
    picture.Expect(0, mid, dark, "frame, left");
    picture.Expect(199, mid, light, "frame, right");
    const int x0 = bar.GetStopX(0);
    picture.Expect(x0, mid, light, "marker, raised");
    picture.Expect(x0 + 11, mid, dark, "marker, raised");
    const bool hover = bar.GetHoverStop() == 0 && !bar.IsDragging();
    const bool sunken = hover != focused;
    picture.Expect(x0 + 2, mid, sunken ? dark : light, "selected marker's inner frame");
    picture.Expect(bar.GetStopX(1) + 2, mid, 0xFFFFFF, "unselected marker's swatch");
    EXPECT_EQ(picture.compared, 6);
}

// The panel label: the mean of the top and bottom colours in a sunken frame, with or without a
// text.
void CheckPanel(SStage& stage, EState, const SOptions& o)
{
    const SInterfaceColors& c = o.scheme->colours;
    CTranspStatic panel(&stage.host);
    panel.SetStaticStyle(SS_PANEL);
    panel.setGeometry(10, 10, 40, 20);
    panel.show();
    SPicture picture = Grab(panel, "panel");
    auto mean = [&](int shift) { return (Channel(c.top, shift) + Channel(c.bottom, shift)) / 2; };
    const COLORREF g = Rgb(mean(0), mean(8), mean(16));
    picture.Expect(20, 10, g, "inside");
    picture.Expect(0, 10, CButtonST::OffsetColor(g, -32), "frame, left");
    picture.Expect(39, 10, CButtonST::OffsetColor(g, 48), "frame, right");
    EXPECT_EQ(picture.compared, 3);
}

// The about box's picture on the stored toolbar colour in a sunken frame of it.
void CheckAboutPicture(SStage& stage, EState, const SOptions& o)
{
    if (stage.aboutScheme != o.scheme) {
        stage.about = std::make_unique<CAboutDlg>();
        stage.about->show();
        stage.aboutScheme = o.scheme;
    }
    CAboutDib* picture = stage.about->Picture();
    ASSERT_NE(picture, nullptr);
    SPicture shot = Grab(*picture, "about picture");
    const int w = picture->width(), h = picture->height();
    shot.Expect(0, h / 2, CButtonST::OffsetColor(o.scheme->toolbar, -48), "frame, left");
    shot.Expect(w - 1, h / 2, CButtonST::OffsetColor(o.scheme->toolbar, 48), "frame, right");
    EXPECT_EQ(shot.compared, 2);
}

struct SKind
{
    const char* name;
    // The classes that paint this kind: every widget of the program that is one of them is
    // covered by the row.
    std::vector<const char*> classes;
    std::vector<EState> states;
    std::function<void(SStage&, EState, const SOptions&)> check;
};

const std::vector<SKind>& Kinds()
{
    using E = EState;
    static const std::vector<SKind> kinds {
        { "button", { "CButtonST" }, { E::Normal, E::Hot, E::Pressed, E::Checked, E::Disabled, E::Focused },
            CheckButton },
        { "button with a caption", { "CButtonST" },
            { E::Normal, E::Hot, E::Pressed, E::Checked, E::Disabled, E::Focused }, CheckCaptionedButton },
        { "button with a menu", { "CButtonST" }, { E::Normal, E::Hot, E::Pressed, E::Disabled, E::Focused },
            CheckMenuButton },
        { "button with an icon", { "CButtonST" },
            { E::Normal, E::Hot, E::Pressed, E::Checked, E::Disabled, E::Focused },
            [](SStage& s, EState e, const SOptions& o) { CheckIconButton(s, e, o, false); } },
        { "button with an icon and a caption", { "CButtonST" },
            { E::Normal, E::Hot, E::Pressed, E::Checked, E::Disabled, E::Focused },
            [](SStage& s, EState e, const SOptions& o) { CheckIconButton(s, e, o, true); } },
        { "colour button", { "CColorButton" }, { E::Normal, E::Hot, E::Pressed, E::Disabled, E::Focused },
            CheckColourButton },
        { "choice list popup", { "CChoiceWindow" }, { E::Normal, E::Hot, E::Pressed }, CheckChoicePopup },
        { "choice list", { "CChoiceWindowBtn" },
            { E::Normal, E::Hot, E::Pressed, E::Checked, E::Disabled, E::Focused }, CheckChoiceButton },
        { "slider", { "CIconSlider" }, { E::Normal, E::Hot, E::HotEnd, E::Pressed, E::Disabled, E::Focused },
            [](SStage& s, EState e, const SOptions& o) { CheckSlider(s, e, o, Qt::Horizontal); } },
        { "vertical slider", { "CIconSlider" },
            { E::Normal, E::Hot, E::HotEnd, E::Pressed, E::Disabled, E::Focused },
            [](SStage& s, EState e, const SOptions& o) { CheckSlider(s, e, o, Qt::Vertical); } },
        { "gradient bar", { "CColorGradientBarSTWidget" },
            { E::Normal, E::Hot, E::Pressed, E::Focused, E::HotFocused }, CheckGradientBar },
        { "menu item", { "QMenu" },
            { E::Normal, E::Hot, E::Checked, E::Radio, E::HotChecked, E::Disabled, E::Picture, E::HotPicture,
                E::DisabledPicture, E::Separator },
            CheckMenuItem },
        { "menu bar item", { "QMenuBar" }, { E::Normal, E::Hot, E::Pressed, E::Disabled, E::Tilde },
            CheckMenuBarItem },
        { "tool window caption and body", { "CToolDlg", "CCaptionControl" }, { E::Active, E::Inactive },
            [](SStage& s, EState e, const SOptions& o) { CheckToolWindow(s, e, o, false); } },
        { "tool window with a menu strip", { "CToolDlg" }, { E::Active, E::Inactive },
            [](SStage& s, EState e, const SOptions& o) { CheckToolWindow(s, e, o, true); } },
        { "effect dialog caption and body", { "CEffectDlg" }, { E::Active, E::Inactive }, CheckEffectDialog },
        { "image strip", { "CIconsViewWidget" }, { E::Normal }, CheckIconsStrip },
        { "about picture", { "CAboutDib" }, { E::Normal }, CheckAboutPicture },
        { "panel label", { "CTranspStatic" }, { E::Normal }, CheckPanel },
    };
    return kinds;
}

class OwnerDrawnLooks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stems several pixels wide, so that text leaves whole pixels in its colour.
        m_font = QApplication::font();
        QFont bold(QStringLiteral("DejaVu Sans"));
        bold.setPixelSize(15);
        bold.setBold(true);
        QApplication::setFont(bold);
        host.setFont(bold);
        host.setGeometry(0, 0, 300, 200);
        strip.setGeometry(200, 0, 60, 200);
        host.show();
        QApplication::setActiveWindow(&host);
        fake.window = &host;
        fake.checkIcon = SolidIcon(kCheckMarkColour, 16);
        fake.radioIcon = SolidIcon(kRadioMarkColour, 16);
    }
    void TearDown() override
    {
        QApplication::setFont(m_font);
        ResetInterfaceSettings();
        WriteProfileInt("", "Linear interface", 0);
    }

    void Apply(const SOptions& o)
    {
        g_buttonsBackground = o.fill;
        g_buttonsStyle = g_buttonStylePresets[size_t(o.preset)].style;
        g_fadeInterface = o.fade ? 1 : 0;
        g_toolbarColor = o.scheme->toolbar;
        g_controlsColor = o.scheme->colours.controls;
        g_onControlsColor = o.scheme->colours.onControls;
        fake.colours = o.scheme->colours;
        // What the options window's OK stores, for the windows that read the stored values.
        if (o.scheme != m_stored.scheme || o.lines != m_stored.lines) {
            WriteProfileInt("", "Controls color", int(o.scheme->colours.controls));
            WriteProfileInt("", "On controls color", int(o.scheme->colours.onControls));
            WriteProfileInt("", "Toolbar color", int(o.scheme->toolbar));
            WriteProfileInt("", "Linear interface", o.lines);
            m_stored = o;
        }
    }

    SOptions m_stored { 0, 0, false, nullptr, 0 };
    QFont m_font;
    qn::test::DocumentFixture document; // the settings too
    qn::test::RecordingMenuPort port;
    FakeMainWindow fake;
    QWidget host;
    CIconsViewWidget strip { document.doc, port, &host };
};

TEST_F(OwnerDrawnLooks, EveryControlInEveryStateUnderEveryOptionShowsItsColours)
{
    ASSERT_FALSE(Kinds().empty());
    SStage stage { fake, host, strip, port, nullptr, nullptr, nullptr, nullptr };
    int rendered = 0;
    // The stored values change least often: the settings file is written once per change.
    for (const SScheme& scheme : kSchemes)
        for (int lines : kLinePatterns)
            for (int fill = 0; fill <= kFillLastBanded; ++fill)
                for (int preset = 0; preset < kButtonStylePresetCount; ++preset)
                    for (bool fade : { false, true }) {
                        const SOptions o { fill, preset, fade, &scheme, lines };
                        Apply(o);
                        for (const SKind& kind : Kinds())
                            for (EState state : kind.states) {
                                SCOPED_TRACE(
                                    std::string(kind.name) + ", " + StateName(state) + ", " + Describe(o));
                                kind.check(stage, state, o);
                                ++rendered;
                                if (HasFatalFailure() || HasFailure())
                                    return;
                            }
                    }
    EXPECT_GT(rendered, 10000);
}

// Own classes of the program that paint without the interface's options, or not at all.
const std::set<std::string> kNotOptionPainted {
    "CAboutBitmap", // the splash picture, over the whole view
    "CColorSelectorST", // the colour field: the colours it offers
    "CColourPopupXP", // the colour popup, in the system's menu colours
    "CDstFolderDlg", // the plug-in folder dialog, in the system colours
    "CEditEx", // Qt's edit
    "CGradientPreview", // the fill's picture on the system face colour
    "CImageAreaSelectionWidget", // the import window's picture on the system's window colour
    "CImagePaintAreaWidget", // the picture being edited
    "CImportFromImageDlgWidget", // the import window, in the system colours
    "CIconDialog", // the search window and its parts, in the system colours
    "CIconsListCtrlWidget",
    "CListCtrlEx",
    "CMFCShellTreeCtrlEx",
    "CSplashDlg", // the splash window: its picture covers it
    "CSplitterCtrl",
};

using OwnerDrawnWalk = ProgramWindowsFixture;

// Every window of the program's catalogue, each while it is up, and the colour popup that the
// colour buttons open.
TEST_F(OwnerDrawnWalk, EveryOwnerDrawnControlOfTheProgramIsInTheTable)
{
    std::set<std::string> seen, unknown, kindsFound;
    auto collect = [&] {
        for (QWidget* w : QApplication::allWidgets()) {
            const std::string name = w->metaObject()->className();
            seen.insert(name);
            bool covered = false;
            for (const SKind& kind : Kinds())
                for (const char* cls : kind.classes)
                    if (w->inherits(cls)) {
                        covered = true;
                        kindsFound.insert(kind.name);
                    }
            if (!covered && name.rfind('Q', 0) != 0 && !kNotOptionPainted.count(name))
                unknown.insert(name);
        }
    };
    auto window = OpenWindow();
    PopupCloser closeMenus;
    size_t visited = 0;
    const std::vector<SProgramWindow> windows = ProgramWindows();
    for (const SProgramWindow& row : windows) {
        SCOPED_TRACE(row.name);
        row.open(*window, [&](QDialog&) {
            ++visited;
            collect();
        });
    }
    EXPECT_EQ(visited, windows.size());
    {
        ScriptedRunner popup([&](QDialog& dialog) {
            collect();
            dialog.done(QDialog::Rejected);
        });
        GetColourPicker().PickColour(window.get(), QPoint(10, 10), 0x123456);
    }
    for (const char* opened : { "COptionsDlg", "CAboutDlg", "CIconDialog", "CBlurDlg", "CSetSizeDlg", "CDitherDlg",
             "CImportFromImageDlgWidget", "CLibraryDlg", "CNavigatorToolbar", "CSplashDlg", "CColourPopupXP" })
        EXPECT_TRUE(seen.count(opened)) << opened;
    for (const std::string& name : unknown)
        ADD_FAILURE() << name << " is the program's own control but in neither table";
    for (const std::string& name : kNotOptionPainted)
        EXPECT_TRUE(seen.count(name)) << name << " is in no window of the program: out of the list";
    for (const SKind& kind : Kinds())
        EXPECT_TRUE(kindsFound.count(kind.name)) << kind.name << ": no such control in the program's windows";
}

} // namespace
