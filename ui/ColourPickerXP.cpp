/*
 * Implements the drop-down colour picker button. It paints either a push-button face with a swatch
 * and an optional arrow, or a drop-down-list look with a swatch and ShownText. On a click, Down or
 * F4 it opens CColourPopupXP under itself and relays the popup's signals as its own, tagged with
 * ControlId. m_popup is the shared state: while it is set, another open is refused and the face
 * draws sunken, and Closed clears it on either end signal. An accepted colour that differs from
 * the old one also posts the picker's command, and DDX_ColourPicker moves the colour between a
 * dialog variable and the picker.
 */
#include "ui/ColourPickerXP.h"

#include "ui/ButtonFace.h"
#include "ui/ColourPopupXP.h"
#include "ui/CommandTarget.h"
#include "ui/ControlId.h"
#include "ui/GdiPaint.h"
#include "ui/Ports.h"
#include "ui/SysColors.h"
#include "ui/UiText.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPolygon>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

using namespace qn::ui;

namespace {

// A colour the popup passes on as it is; every other one loses its top byte.
constexpr COLORREF kPassedAsItIs = 0xFF000000;
// Added to the font height to give the combo style its height.
constexpr int kComboExtraHeight = 8;
// Gap between the edge of the face and the swatch on every side.
constexpr int kSwatchInset = 4;
// The temporary list whose arrow gives the picker its arrow's width.
constexpr QSize kMeasuredCombo(100, 20);

} // namespace

CColourPickerXP::CColourPickerXP(QWidget* parent)
    : QPushButton(parent)
    , m_colour(GetSysColor(SysColor::AppWorkspace))
    , m_defaultColour(GetSysColor(SysColor::AppWorkspace))
{
    // The parent hears of the picker through its reports, never of the plain click.
    setProperty("qnCommandConnected", true);
    // Every click goes to OnClicked, which opens the popup.
    connect(this, &QAbstractButton::clicked, this, [this] { OnClicked(); });
    QStyleOptionComboBox combo;
    combo.initFrom(this);
    combo.rect = QRect(QPoint(0, 0), kMeasuredCombo);
    // The arrow width is the style's combo-box arrow for a box of kMeasuredCombo size, plus 2.
    m_arrowWidth
        = style()->subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxArrow, this).width() + 2;
}

CColourPickerXP::~CColourPickerXP() = default;

void CColourPickerXP::SetColour(COLORREF colour)
{
    // An unchanged colour causes no repaint.
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void CColourPickerXP::SetDefaultColour(COLORREF colour)
{
    m_defaultColour = colour & 0xFFFFFF;
    // Only the combo style shows the default colour, so only it needs a repaint.
    if (m_comboStyle)
        update();
}

void CColourPickerXP::SetDefaultText(const std::string& text)
{
    m_defaultText = text;
    // The default text is shown only in combo style and only while the colour equals the default.
    if (m_comboStyle && m_colour == m_defaultColour)
        update();
}

void CColourPickerXP::SetComboStyle(bool combo)
{
    m_comboStyle = combo;
    if (combo)
        resize(width(), fontMetrics().height() + kComboExtraHeight);
    update();
}

void CColourPickerXP::SetShowArrow(bool show)
{
    m_showArrow = show;
    update();
}

void CColourPickerXP::SetComponentLetters(const std::string& letters)
{
    m_letters = letters;
    // Shorter strings are padded with blanks, and longer ones are kept whole.
    if (m_letters.size() < 3)
        m_letters.resize(3, ' ');
    if (m_comboStyle && m_showValues)
        update();
}

void CColourPickerXP::SetShowValues(bool show)
{
    m_showValues = show;
    if (m_comboStyle)
        update();
}

std::string CColourPickerXP::ShownText() const
{
    return PickerText(m_colour, m_defaultColour, m_defaultText, m_showValues, m_letters);
}

void CColourPickerXP::OnClicked()
{
    // An open popup blocks a second one, so repeated clicks or keys do not stack popups.
    if (m_popup)
        return;
    auto* popup = new CColourPopupXP();
    // Set before Create, so the face already draws as open while the popup is built.
    m_popup = popup;
    update();
    connect(popup, &CColourPopupXP::SelChange, this, &CColourPickerXP::OnPopupSelChange);
    connect(popup, &CColourPopupXP::SelEndOk, this, &CColourPickerXP::OnPopupEndOk);
    connect(popup, &CColourPopupXP::SelEndCancel, this, &CColourPickerXP::OnPopupEndCancel);
    // kPassedAsItIs goes through whole, and any other colour loses its top byte: 0x12345678
    // becomes 0x345678.
    const COLORREF shown = m_colour == kPassedAsItIs ? m_colour : m_colour & 0xFFFFFF;
    // The popup opens at the button's bottom-left corner in screen coordinates, using the picker's
    // section or else the program's.
    popup->Create(mapToGlobal(QPoint(0, height())), shown, m_defaultColour, this, m_defaultText,
        g_colourCustomText, g_colourHistoryText, m_section.empty() ? g_colourSection : m_section);
    // DropDown is emitted after Create returns, not when the popup closes.
    emit DropDown(m_colour, ControlId(this));
}

void CColourPickerXP::OnPopupSelChange(COLORREF colour)
{
    // The colour follows the pointer only with track selection on, but SelChange is emitted on
    // every report.
    if (m_trackSelection)
        SetColour(colour);
    emit SelChange(colour, ControlId(this));
}

void CColourPickerXP::OnPopupEndOk(COLORREF colour)
{
    // Closed runs first, so IsOpen is already false for the receivers of the signals below.
    Closed();
    const COLORREF old = m_colour;
    // kNoColour leaves the colour unchanged.
    if (colour != kNoColour)
        SetColour(colour);
    const int id = ControlId(this);
    emit CloseUp(colour, id);
    emit SelEndOk(colour, id);
    // Compared after SetColour, so the command is posted only on a real change.
    if (m_colour != old) {
        emit SelChange(m_colour, id);
        PostCommand(this);
    }
}

void CColourPickerXP::OnPopupEndCancel(COLORREF colour)
{
    Closed();
    // Takes the colour the popup reports and posts no command.
    SetColour(colour);
    const int id = ControlId(this);
    emit CloseUp(colour, id);
    emit SelEndCancel(colour, id);
}

void CColourPickerXP::Closed()
{
    // deleteLater defers deletion to the event loop, so the popup is not destroyed while its own
    // signal is still being delivered.
    if (m_popup)
        m_popup->deleteLater();
    m_popup = nullptr;
    update();
}

void CColourPickerXP::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // Down and F4 open the popup as a click does, and Up is swallowed so the base button never
    // sees it.
    case Qt::Key_Down:
    case Qt::Key_F4:
        OnClicked();
        return;
    case Qt::Key_Up:
        return;
    default:
        QPushButton::keyPressEvent(event);
    }
}

void CColourPickerXP::enterEvent(QEnterEvent* event)
{
    m_hot = true;
    // A drop-down list shows the pointer on its arrow only.
    if (m_comboStyle)
        RedrawArrow();
    else
        update();
    QPushButton::enterEvent(event);
}

void CColourPickerXP::leaveEvent(QEvent* event)
{
    m_hot = false;
    if (m_comboStyle)
        RedrawArrow();
    else
        update();
    QPushButton::leaveEvent(event);
}

QRect CColourPickerXP::ArrowRect() const
{
    const QRect all = rect();
    // right() is width - 1, so a width of 120 with an 18-pixel arrow covers columns 102 to 119.
    return QRect(all.right() - m_arrowWidth + 1, all.top(), m_arrowWidth, all.height());
}

void CColourPickerXP::RedrawArrow()
{
    update(ArrowRect());
}

void CColourPickerXP::DrawArrow(QPainter& dc, const QRect& r, int direction, COLORREF colour)
{
    const int cx = r.left() + r.width() / 2, cy = r.top() + r.height() / 2;
    QPolygon triangle;
    switch (direction) {
    case kArrowDown:
        triangle << r.topLeft() << r.topRight() << QPoint(cx, r.bottom());
        break;
    case kArrowUp:
        triangle << r.bottomLeft() << r.bottomRight() << QPoint(cx, r.top());
        break;
    case kArrowLeft:
        triangle << r.topRight() << r.bottomRight() << QPoint(r.left(), cy);
        break;
    case kArrowRight:
        triangle << r.topLeft() << r.bottomLeft() << QPoint(r.right(), cy);
        break;
    default:
        return;
    }
    dc.save();
    // Antialiasing is off so the triangle has hard pixel edges, and save and restore keep the
    // caller's painter state.
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setPen(ToQColor(colour));
    dc.setBrush(ToQColor(colour));
    dc.drawPolygon(triangle);
    dc.restore();
}

void CColourPickerXP::DrawFace(QPainter& dc, const QRect& all) const
{
    const QRect arrow = ArrowRect();
    QStyleOption arrowOption;
    arrowOption.initFrom(this);
    // The arrow glyph sits 2 pixels inside the arrow part.
    arrowOption.rect = arrow.adjusted(2, 2, -2, -2);
    if (m_comboStyle) {
        const RECT field = ToRect(all);
        // Combo style: a window-coloured field with a sunken frame, and a bevel button in the
        // arrow part only.
        FillSolidRect(dc, field, GetSysColor(SysColor::Window));
        Draw3dRect(dc, field, GetSysColor(SysColor::ButtonShadow), GetSysColor(SysColor::ButtonHighlight));
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = arrow.adjusted(1, 1, -1, -1);
        // Drawn sunken while the popup is open or the button is held.
        if (IsOpen() || isDown())
            button.state |= QStyle::State_Sunken;
        if (m_hot)
            button.state |= QStyle::State_MouseOver;
        style()->drawControl(QStyle::CE_PushButtonBevel, &button, &dc, this);
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrowOption, &dc, this);
        return;
    }
    QStyleOptionButton button;
    button.initFrom(this);
    button.rect = all;
    if (IsOpen() || isDown())
        button.state |= QStyle::State_Sunken;
    if (m_hot)
        button.state |= QStyle::State_MouseOver;
    style()->drawControl(QStyle::CE_PushButtonBevel, &button, &dc, this);
    if (m_showArrow)
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrowOption, &dc, this);
}

void CColourPickerXP::DrawSwatch(QPainter& dc, const QRect& swatch) const
{
    const RECT r = ToRect(swatch);
    FillSolidRect(dc, r, m_colour & 0xFFFFFF);
    // The top byte is dropped, and the outline is the colour offset by -32.
    Draw3dRect(dc, r, OffsetColor(m_colour & 0xFFFFFF, -32), OffsetColor(m_colour & 0xFFFFFF, -32));
}

void CColourPickerXP::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    const QRect all = rect();
    DrawFace(dc, all);
    // The swatch area leaves room for the arrow whenever one is drawn; the combo style always
    // draws it.
    const int arrow = m_comboStyle || m_showArrow ? m_arrowWidth : 0;
    const QRect inside = all.adjusted(kSwatchInset, kSwatchInset, -kSwatchInset - arrow, -kSwatchInset);
    if (m_comboStyle) {
        // A square swatch as tall as the inner area, with the text after it.
        const QRect square(inside.topLeft(), QSize(inside.height(), inside.height()));
        if (isEnabled())
            DrawSwatch(dc, square);
        QRect text = inside.adjusted(square.width() + kSwatchInset, 0, 0, 0);
        if (hasFocus()) {
            FillSolidRect(dc, ToRect(text), GetSysColor(SysColor::Highlight));
            // With focus, the text area is filled with the highlight colour and outlined in its
            // inverse.
            Draw3dRect(dc, ToRect(text), ~GetSysColor(SysColor::Highlight) & 0xFFFFFF,
                ~GetSysColor(SysColor::Highlight) & 0xFFFFFF);
        }
        dc.setPen(ToQColor(GetSysColor(hasFocus() ? SysColor::HighlightText
                : isEnabled()                     ? SysColor::ButtonText
                                                  : SysColor::GrayText)));
        dc.drawText(text.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            ToQt(ShownText()));
        return;
    }
    if (isEnabled())
        DrawSwatch(dc, inside);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame sits 2 pixels outside the swatch.
        focus.rect = inside.adjusted(-2, -2, 2, 2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &dc, this);
    }
}

void DDX_ColourPicker(CDataExchange* exchange, int controlId, COLORREF& colour)
{
    auto* picker = qobject_cast<CColourPickerXP*>(FindControl(exchange->dialog, controlId));
    // A missing control, or one that is not a picker, leaves both sides untouched.
    if (!picker)
        return;
    // Saving reads the picker into the variable; otherwise the variable is written into the
    // picker.
    if (exchange->saveAndValidate)
        colour = picker->GetColour();
    else
        picker->SetColour(colour);
}
