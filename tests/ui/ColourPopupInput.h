/*
 * Builds synthetic mouse and key events and hands them straight to a widget with
 * QApplication::sendEvent, so the handlers run before each call returns, with no event loop and no
 * real pointer.
 */
#pragma once

// Input sent straight to a colour popup or a control, as the user's mouse and keys would give it.

#include "ui/ColourPopupXP.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPoint>

namespace qn::test {

inline QPoint CellCentre(const CColourPopupXP& popup, int cell)
{
    // Cell rectangles are drawn a margin away from where the hit test reads, so the margin is
    // added to land on the cell.
    const RECT r = GetCellRect(popup.Layout(), cell);
    const int m = popup.Layout().margin;
    return QPoint((r.left + r.right) / 2 + m, (r.top + r.bottom) / 2 + m);
}

inline void Mouse(QWidget* target, QEvent::Type type, QPoint p, Qt::MouseButton button,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // A release reports no buttons held; every other event holds the given button.
    const Qt::MouseButtons held
        = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(p), QPointF(target->mapToGlobal(p)), button, held, modifiers);
    QApplication::sendEvent(target, &event);
}

inline void Click(QWidget* target, QPoint p, Qt::MouseButton button = Qt::LeftButton,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The move comes first, so the widget sees the hover before the press, as with a real pointer.
    Mouse(target, QEvent::MouseMove, p, Qt::NoButton, modifiers);
    Mouse(target, QEvent::MouseButtonPress, p, button, modifiers);
    Mouse(target, QEvent::MouseButtonRelease, p, button, modifiers);
}

inline void Key(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Only the press is sent; no release follows.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
}

} // namespace qn::test
