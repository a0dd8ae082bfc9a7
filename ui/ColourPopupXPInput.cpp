// The popup's keys and mouse, and the eyedropper's pick over the screen and the field.

#include "image/ColorValue.h"
#include "ui/ColorSelectorST.h"
#include "ui/ColourPopupXP.h"
#include "ui/EditControls.h"
#include "ui/ScreenSampler.h"
#include "ui/UiText.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>
#include <cstdio>

using namespace qn::ui;

namespace {

// The right Shift key's keysym on X11; the left one is the Shift the popup honours.
constexpr quint32 kKeysymShiftRight = 0xFFE2;

} // namespace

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
    // The compact form has no control to tab to: the palette keeps the keys.
    if (!m_expanded)
        return;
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
        QToolTip::showText(help->globalPos(), PlainToolTip(ToQt(name + hex)), this);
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
