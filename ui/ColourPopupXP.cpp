#include "ui/ColourPopupXP.h"

#include "image/ColorValue.h"
#include "platform/AppProfile.h"
#include "ui/ColorSelectorST.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/EditControls.h"
#include "ui/GdiPaint.h"
#include "ui/IconResources.h"
#include "ui/Ports.h"
#include "ui/ScreenSampler.h"
#include "ui/SysColors.h"
#include "ui/UiText.h"
#include "ui/WindowDpi.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QToolTip>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace qn::ui;

int g_colourEyedropperCursorId = 32515;
int g_colourEyedropperIconId = 0;

namespace {

constexpr int kIdField = 1000;
constexpr int kIdModeButton = 1001;
constexpr int kIdComponentFirst = 1002;
constexpr int kIdComponentLabelFirst = 1005;
constexpr int kIdHexEdit = 1008;
constexpr int kIdHexLabel = 1009;
constexpr int kFirstSystemCursor = 32512;
constexpr COLORREF kNoCurrent = 0xFFFFFFFF;
// The right Shift key's keysym on X11; the left one is the Shift the popup honours.
constexpr quint32 kKeysymShiftRight = 0xFFE2;
constexpr const char* kColourModeValue = "COLOR_MODE";

std::string HexOf(CColorValue value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", value.GetRed(), value.GetGreen(), value.GetBlue());
    return text;
}

COLORREF MenuColour()
{
    return GetSysColor(SysColor::Menu);
}

// Per channel (menu x 207 + highlight x 48) / 256: the faint highlight of the chosen cell.
COLORREF ChosenBackground()
{
    const COLORREF menu = MenuColour(), light = GetSysColor(SysColor::Highlight);
    COLORREF result = 0;
    for (int shift = 0; shift < 24; shift += 8)
        result |= ((((menu >> shift) & 0xFF) * 207 + ((light >> shift) & 0xFF) * 48) / 256) << shift;
    return result;
}

void FrameRect(QPainter& dc, const RECT& r, COLORREF colour)
{
    Draw3dRect(dc, r, colour, colour);
}

void EtchedLine(QPainter& dc, const RECT& r, bool top)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    const int y = top ? r.top : r.bottom - 1;
    FillSolidRect(dc, RECT { r.left, y, r.right, y + 1 }, GetSysColor(SysColor::ButtonShadow));
}

} // namespace

CColourPopupXP::CColourPopupXP(QPoint at, COLORREF colour, COLORREF defaultColour, QWidget* owner,
    const std::string& defaultText, const std::string& customText, const std::string& historyText,
    const std::string& section)
    : QDialog(owner, Qt::Popup | Qt::FramelessWindowHint)
    , m_defaultText(defaultText)
    , m_customText(customText)
    , m_historyCaption(historyText)
    , m_section(section)
    , m_initialColour(colour)
    , m_currentColour(colour)
    , m_defaultColour(defaultColour)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_eyedropperCursor = g_colourEyedropperCursorId < kFirstSystemCursor
        ? LoadCursorResource(unsigned(g_colourEyedropperCursorId))
        : QCursor(Qt::CrossCursor);
    if (owner)
        setFont(owner->font());
    g_colourCellCount = std::min(g_colourCellCount, 100);

    const PackedDpi dpi = WindowPackedDpi(owner);
    const int dpiX = int(PackedDpiX(dpi)), dpiY = int(PackedDpiY(dpi));
    if (g_colourEyedropperIconId != 0) {
        m_eyedropperIcon = LoadIconResource(unsigned(g_colourEyedropperIconId));
        m_iconSize = QSize(MulDivRound(16, dpiX, kDesignDpi), MulDivRound(16, dpiY, kDesignDpi));
    }
    int cell = MulDivRound(24, dpiX, kDesignDpi);
    const int margin = MulDivRound(2, dpiX, kDesignDpi);
    if (cell - 2 * margin - 2 < 5)
        cell = 2 * margin + 7;

    if (!m_section.empty()) {
        const int mode = GetProfileInt(m_section, kColourModeValue, 0);
        m_colourMode = mode == 1 ? 1 : 0;
        LoadHistoryColors(m_section);
    }

    const QFontMetrics metrics(font());
    STextMeasures text;
    text.charWidth = metrics.horizontalAdvance(QStringLiteral("X"));
    text.charHeight = metrics.height();
    text.hasText = !m_customText.empty() || !m_defaultText.empty();
    for (const std::string* s : { &m_customText, &m_defaultText })
        if (!s->empty()) {
            text.widestText = std::max(text.widestText, metrics.horizontalAdvance(ToQt(*s)));
            text.tallestText = std::max(text.tallestText, metrics.height());
        }
    m_layout = LayoutPopup(cell, margin, text, !m_defaultText.empty());

    CreateChildren();
    PlaceChildren();
    m_chosenCell = FindCellFromColour(colour, defaultColour, Rules());
    m_colourMode = 1 - m_colourMode;
    OnModeButton();

    QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect work
        = screen ? screen->availableGeometry() : QRect(at, QSize(m_layout.width, m_layout.height));
    const POINT place = PlacePopup(ToRect(work), POINT { at.x(), at.y() },
        SIZE { m_layout.width, m_layout.height }, owner ? owner->height() : 0);
    setGeometry(place.x, place.y, m_layout.width, m_layout.height);
    show();
    activateWindow();
    setFocus();
}

CColourPopupXP::~CColourPopupXP() = default;

SCellRules CColourPopupXP::Rules() const
{
    SCellRules rules;
    rules.hasDefault = !m_defaultText.empty();
    rules.hasCustom = true; // the popup is always the expanded form here
    return rules;
}

void CColourPopupXP::CreateChildren()
{
    m_field = new CColorSelectorST(this);
    SetControlId(m_field, kIdField);
    m_modeButton = new QPushButton(QStringLiteral("HSL"), this);
    SetControlId(m_modeButton, kIdModeButton);
    connect(m_modeButton, &QPushButton::clicked, this, [this] { OnCommand(kIdModeButton); });
    for (int i = 0; i < 3; ++i) {
        m_componentLabels[i] = new QLabel(QString(QChar("RGB"[i])), this);
        SetControlId(m_componentLabels[i], kIdComponentLabelFirst + i);
    }
    for (int i = 0; i < 3; ++i) {
        m_componentEdits[i] = new CEditEx(this);
        SetControlId(m_componentEdits[i], kIdComponentFirst + i);
        m_componentEdits[i]->setAlignment(Qt::AlignRight);
        connect(m_componentEdits[i], &CEditEx::Changed, this, [this] { OnComponentChanged(); });
    }
    m_hexLabel = new QLabel(QStringLiteral("HEX#"), this);
    SetControlId(m_hexLabel, kIdHexLabel);
    m_hexEdit = new CEditEx(this);
    SetControlId(m_hexEdit, kIdHexEdit);
    m_hexEdit->setAlignment(Qt::AlignRight);
    connect(m_hexEdit, &CEditEx::Changed, this, [this] { OnHexChanged(); });
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(m_okButton, kIdOk);
    m_okButton->setAutoDefault(false);
    m_modeButton->setAutoDefault(false);
    connect(m_okButton, &QPushButton::clicked, this, [this] { OnCommand(kIdOk); });
    m_field->SetFieldOrientation(false, false);
    m_field->SetColor(m_initialColour, false, true);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void CColourPopupXP::PlaceChildren()
{
    const SPopupLayout& l = m_layout;
    m_okButton->setGeometry(ToQRect(l.ok));
    m_hexLabel->setGeometry(ToQRect(l.hexLabel));
    m_hexEdit->setGeometry(ToQRect(l.hex));
    m_field->setGeometry(ToQRect(l.field));
    m_modeButton->setGeometry(ToQRect(l.modeButton));
    for (int i = 0; i < 3; ++i) {
        m_componentLabels[i]->setGeometry(ToQRect(l.componentLabels[i]));
        m_componentEdits[i]->setGeometry(ToQRect(l.componentEdits[i]));
    }
}

COLORREF CColourPopupXP::PickModal()
{
    if (!m_ended)
        GetModalRunner().RunModal(*this);
    return m_ended && m_accepted ? m_currentColour : kNoColour;
}

void CColourPopupXP::OnCommand(int id)
{
    if (id == kIdField)
        OnFieldChanged();
    else if (id == kIdModeButton)
        OnModeButton();
    else if (id == kIdOk) {
        m_hotCell = kCellCustom;
        EndSelection(true);
    }
}

void CColourPopupXP::ChangeSelection(int index)
{
    if (m_hotCell != kCellNone) {
        const RECT old = GetCellRect(m_layout, m_hotCell);
        m_hotCell = kCellNone;
        update(ToQRect(old));
    }
    if (index > g_colourCellCount)
        index = kCellCustom;
    m_hotCell = index;
    update(ToQRect(GetCellRect(m_layout, index)));
    COLORREF sent = m_initialColour;
    if (index == kCellDefault) {
        m_currentColour = sent = m_defaultColour;
    } else if (index == kCellNone) {
        m_currentColour = kNoCurrent;
    } else if (index >= 0) {
        m_currentColour = sent = CellColour(index);
    }
    emit SelChange(sent);
}

void CColourPopupXP::EndSelection(bool accept)
{
    if (m_ended)
        return;
    if (!m_section.empty())
        WriteProfileInt(m_section, kColourModeValue, m_colourMode);
    if (accept) {
        if (m_hotCell == kCellEyedropper || m_hotCell == kCellCustom)
            m_currentColour = m_field->m_leftColor.GetColorRef() & 0xFFFFFF;
        AddHistoryColor(m_currentColour);
        if (!m_section.empty())
            SaveHistoryColors(m_section);
    } else {
        m_currentColour = m_initialColour;
    }
    m_ended = true;
    m_accepted = accept;
    if (accept)
        emit SelEndOk(m_currentColour);
    else
        emit SelEndCancel(m_currentColour);
    done(accept ? QDialog::Accepted : QDialog::Rejected);
}

void CColourPopupXP::reject()
{
    if (m_picking) {
        EndPicking(false);
        return;
    }
    EndSelection(false);
}

void CColourPopupXP::OnFieldChanged()
{
    if (qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        setFocus();
    m_hexEdit->SetText(HexOf(m_field->m_leftColor));
    UpdateComponentEdits();
    if (!m_picking)
        ChangeSelection(kCellNone);
    update(ToQRect(m_layout.custom));
}

void CColourPopupXP::OnModeButton()
{
    m_colourMode = 1 - m_colourMode;
    const bool hls = m_colourMode == 1;
    for (int i = 0; i < 3; ++i) {
        m_componentLabels[i]->setText(QString(QChar((hls ? "HLS" : "RGB")[i])));
        m_componentEdits[i]->setValidator(hls
                ? nullptr
                : new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("[0-9]*")), m_componentEdits[i]));
    }
    // The button names the mode it switches to.
    m_modeButton->setText(hls ? QStringLiteral("RGB") : QStringLiteral("HLS"));
    OnFieldChanged();
}

void CColourPopupXP::UpdateComponentEdits()
{
    CColorValue value = m_field->m_leftColor;
    char text[3][32];
    if (m_colourMode == 0) {
        std::snprintf(text[0], sizeof text[0], "%d", value.GetRed());
        std::snprintf(text[1], sizeof text[1], "%d", value.GetGreen());
        std::snprintf(text[2], sizeof text[2], "%d", value.GetBlue());
    } else {
        std::snprintf(text[0], sizeof text[0], "%g", std::round(value.GetHue()));
        std::snprintf(text[1], sizeof text[1], "%g", std::round(value.GetLightness() * 100));
        std::snprintf(text[2], sizeof text[2], "%g", std::round(value.GetSaturation() * 100));
    }
    for (int i = 0; i < 3; ++i)
        m_componentEdits[i]->SetText(text[i]);
}

void CColourPopupXP::OnComponentChanged()
{
    std::string text[3];
    for (int i = 0; i < 3; ++i)
        text[i] = m_componentEdits[i]->GetText();
    CColorValue value = m_field->m_leftColor;
    if (m_colourMode == 0) {
        auto channel = [](const std::string& s) {
            return int(std::clamp(std::strtol(s.c_str(), nullptr, 10), 0L, 255L));
        };
        value.SetRgb(channel(text[0]), channel(text[1]), channel(text[2]));
    } else {
        value.SetHls(
            std::atof(text[0].c_str()), std::atof(text[1].c_str()) / 100, std::atof(text[2].c_str()) / 100);
    }
    m_hexEdit->SetText(HexOf(value));
    m_field->SetColorValue(value, true, false);
    ChangeSelection(kCellCustom);
}

void CColourPopupXP::OnHexChanged()
{
    const std::string text = m_hexEdit->GetText();
    if (text.size() != 6)
        return;
    int channel[3];
    for (int i = 0; i < 3; ++i)
        channel[i] = int(std::strtol(text.substr(2 * i, 2).c_str(), nullptr, 16));
    m_field->SetColor(Rgb(channel[0], channel[1], channel[2]), true, false);
    UpdateComponentEdits();
    ChangeSelection(kCellCustom);
}

void CColourPopupXP::OnCellKey(ECellKey key)
{
    ChangeSelection(NextCell(m_hotCell, key, Rules()));
}

void CColourPopupXP::LoadCurrentIntoField()
{
    m_field->SetColor(m_currentColour, true, true);
    OnFieldChanged();
}

void CColourPopupXP::StartPicking()
{
    m_picking = true;
    m_pickStart = m_field->m_leftColor.GetColorRef() & 0xFFFFFF;
    // The popup holds the pointer while it is open, so it hears every move over the whole
    // desktop and its cursor shows everywhere: no window over the screens is needed for that.
    setCursor(m_eyedropperCursor);
}

void CColourPopupXP::SampleAt(QPoint global)
{
    const QPoint local = m_field->mapFromGlobal(global);
    CColorValue value;
    if (m_field->rect().adjusted(1, 1, -1, -1).contains(local)) {
        CColorValue base = m_field->m_leftColor;
        base.SetLightness(0.5);
        value = m_field->ColorFromPoint(local.x(), local.y(), kPartNone, &base);
    } else if (auto colour = GetScreenSampler().ColorAt(global)) {
        value.SetColorRef(*colour);
    } else {
        return;
    }
    m_field->SetColorValue(value, true, false);
    OnFieldChanged();
}

void CColourPopupXP::EndPicking(bool accept)
{
    if (!m_picking)
        return;
    if (!accept) {
        m_field->SetColor(m_pickStart, true, false);
        OnFieldChanged();
    }
    m_picking = false;
    unsetCursor();
    if ((m_field->m_leftColor.GetColorRef() & 0xFFFFFF) == m_pickStart) {
        m_hotCell = kCellNone;
        update();
        return;
    }
    m_hotCell = kCellEyedropper;
    EndSelection(true);
}

bool CColourPopupXP::LeftShiftDown(const QMouseEvent* event) const
{
    return (event->modifiers() & Qt::ShiftModifier) && !m_rightShiftDown;
}

void CColourPopupXP::mouseMoveEvent(QMouseEvent* event)
{
    if (m_picking) {
        SampleAt(event->globalPosition().toPoint());
        return;
    }
    const QPoint p = event->position().toPoint();
    const int cell = HitTestCell(m_layout, POINT { p.x(), p.y() }, Rules());
    if (cell != m_hotCell)
        ChangeSelection(cell);
    QDialog::mouseMoveEvent(event);
}

void CColourPopupXP::mousePressEvent(QMouseEvent* event)
{
    // While picking, a press anywhere is part of the pick, not a click away from the popup.
    if (m_picking)
        return;
    QDialog::mousePressEvent(event);
}

void CColourPopupXP::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_picking) {
        EndPicking(event->button() == Qt::LeftButton);
        return;
    }
    if (event->button() == Qt::RightButton) {
        if (m_hotCell != kCellEyedropper && m_currentColour != kNoCurrent)
            LoadCurrentIntoField();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (m_hotCell == kCellEyedropper) {
        StartPicking();
        return;
    }
    if (LeftShiftDown(event)) {
        if (m_currentColour != kNoCurrent)
            LoadCurrentIntoField();
        return;
    }
    if (m_hotCell != kCellNone)
        EndSelection(true);
}

void CColourPopupXP::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        OnCellKey(ECellKey::Up);
        return;
    case Qt::Key_Down:
        OnCellKey(ECellKey::Down);
        return;
    case Qt::Key_Left:
        OnCellKey(ECellKey::Left);
        return;
    case Qt::Key_Right:
        OnCellKey(ECellKey::Right);
        return;
    case Qt::Key_Space:
        if (m_hotCell == kCellNone)
            m_hotCell = kCellCustom;
        EndSelection(true);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CColourPopupXP::MoveTabFocus(bool backwards)
{
    QWidget* order[] = { m_field, m_modeButton, m_componentEdits[0], m_componentEdits[1], m_componentEdits[2],
        m_hexEdit, m_okButton };
    constexpr int count = int(std::size(order));
    QWidget* focused = QApplication::focusWidget();
    int current = 0;
    for (int i = 0; i < count; ++i)
        if (order[i] == focused)
            current = i;
    const int next = (current + (backwards ? count - 1 : 1)) % count;
    if (order[next] == m_field) {
        // The popup itself stands for the field, so the arrow keys move through the palette.
        setFocus(Qt::TabFocusReason);
        return;
    }
    order[next]->setFocus(Qt::TabFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(order[next]))
        edit->selectAll();
}

bool CColourPopupXP::PreTranslateKey(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift)
        m_rightShiftDown
            = event->type() == QEvent::KeyPress && event->nativeVirtualKey() == kKeysymShiftRight;
    if (event->type() != QEvent::KeyPress)
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_picking) {
            EndPicking(true);
            return true;
        }
        if (m_hotCell == kCellNone)
            m_hotCell = kCellCustom;
        EndSelection(true);
        return true;
    case Qt::Key_Escape:
        if (m_picking)
            EndPicking(false);
        else
            EndSelection(false);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!m_picking)
            MoveTabFocus(event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier));
        return true;
    default:
        // Other keys do nothing while picking.
        return m_picking;
    }
}

bool CColourPopupXP::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (PreTranslateKey(static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::ShortcutOverride:
        // Keys reach the popup and its controls as keys, never as shortcuts of the owner.
        event->accept();
        return true;
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const int cell = HitTestCell(m_layout, POINT { help->pos().x(), help->pos().y() }, Rules());
        if (cell < 0) {
            QToolTip::hideText();
            return true;
        }
        CColorValue value(CellColour(cell));
        const std::string name
            = cell < kHistoryCells ? m_historyCaption : g_namedColours[cell - kHistoryCells].name;
        char hex[16];
        std::snprintf(hex, sizeof hex, " (#%02X%02X%02X)", value.GetRed(), value.GetGreen(), value.GetBlue());
        QToolTip::showText(help->globalPos(), ToQt(name + hex), this);
        return true;
    }
    default:
        break;
    }
    return QDialog::event(event);
}

bool CColourPopupXP::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (watched != this)
            return PreTranslateKey(static_cast<QKeyEvent*>(event));
        break;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        // A pick goes on over the popup's own controls.
        if (m_picking && watched != this) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (event->type() == QEvent::MouseMove)
                SampleAt(mouse->globalPosition().toPoint());
            else if (event->type() == QEvent::MouseButtonRelease)
                EndPicking(mouse->button() == Qt::LeftButton);
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void CColourPopupXP::DrawCell(QPainter& dc, int index) const
{
    RECT r = GetCellRect(m_layout, index);
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    const bool swatch = index >= 0 || index == kCellCustom;
    int outer = swatch ? 0 : 2;
    const int inner = swatch ? 2 : 3;
    const bool hot = index == m_hotCell, chosen = !hot && index == m_chosenCell;
    const COLORREF menu = MenuColour();
    if (!hot && !chosen) {
        FillSolidRect(dc, r, menu);
        r = Deflated(r, outer + inner);
    } else {
        if (outer > 0) {
            FillSolidRect(dc, r, menu);
            r = Deflated(r, outer);
        }
        FrameRect(dc, r, GetSysColor(SysColor::Highlight));
        FillSolidRect(dc, Deflated(r, 1), hot ? GetSysColor(SysColor::Highlight) : ChosenBackground());
        r = Deflated(r, inner - 1);
    }
    if (swatch) {
        r = Deflated(r, 1);
        CColorValue fieldColour = m_field->m_leftColor;
        const COLORREF colour
            = index == kCellCustom ? fieldColour.GetColorRef() & 0xFFFFFF : CellColour(index);
        FrameRect(dc, r, GetSysColor(SysColor::ButtonShadow));
        FillSolidRect(dc, Deflated(r, 1), colour);
    } else if (index == kCellDefault) {
        dc.setPen(ToQColor(hot ? GetSysColor(SysColor::HighlightText) : GetSysColor(SysColor::MenuText)));
        dc.drawText(ToQRect(r), Qt::AlignCenter | Qt::TextSingleLine, ToQt(m_defaultText));
    } else if (index == kCellEyedropper && !m_eyedropperIcon.isNull()) {
        const QRect whole = ToQRect(m_layout.eyedropper);
        const QRect icon(
            QPoint(whole.center().x() - m_iconSize.width() / 2, whole.center().y() - m_iconSize.height() / 2),
            m_iconSize);
        dc.drawPixmap(icon, m_eyedropperIcon.pixmap(m_iconSize));
    }
    if (index == 0) {
        const SPopupLayout& l = m_layout;
        EtchedLine(dc,
            RECT { l.margin + 2, l.grid.top, l.grid.right, l.grid.top + 3 * l.cell + 2 * l.margin + 1 },
            false);
    } else if (index == kCellEyedropper) {
        RECT line = GetCellRect(m_layout, index);
        line = RECT { line.left + 2, line.top - 1, line.right - 2, line.bottom + 1 };
        if (g_colourEyedropperIconId != 0)
            line.left = m_layout.margin + 2;
        EtchedLine(dc, line, false);
    }
}

void CColourPopupXP::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    const RECT all { 0, 0, width(), height() };
    FillSolidRect(dc, all, MenuColour());
    FrameRect(dc, all, GetSysColor(SysColor::ButtonShadow));
    if (!m_defaultText.empty())
        DrawCell(dc, kCellDefault);
    DrawCell(dc, kCellEyedropper);
    for (int i = 0; i < g_colourCellCount; ++i)
        DrawCell(dc, i);
    DrawCell(dc, kCellCustom);
}
