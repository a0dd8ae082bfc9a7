#include "ui/MainWindowShortcuts.h"

#include "ui/MainWindowPort.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace qn::ui {

namespace {

bool TypingIntoAField()
{
    const QWidget* focus = QApplication::focusWidget();
    return qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus)
        || qobject_cast<const QTextEdit*>(focus) || qobject_cast<const QPlainTextEdit*>(focus);
}

// Alt with a letter or a key is a command, never text, even in a field (Ctrl+Alt is AltGr's
// way to type characters on some keyboards, so it stays with the field).
bool AltCommandKey(const QKeyEvent& key)
{
    return (key.modifiers() & Qt::AltModifier) && !(key.modifiers() & Qt::ControlModifier);
}

// The focused control is asked first, then the controls holding it.
bool FocusClaimsKey(const QKeyEvent& key)
{
    QWidget* focus = QApplication::focusWidget();
    return focus && ControlClaimsKey(focus, key);
}

} // namespace

bool ControlClaimsKey(QWidget* control, const QKeyEvent& key)
{
    QKeyEvent claim(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.nativeScanCode(),
        key.nativeVirtualKey(), key.nativeModifiers(), key.text(), key.isAutoRepeat(), key.count());
    claim.ignore();
    QCoreApplication::sendEvent(control, &claim);
    return claim.isAccepted();
}

bool PassKeyToMainWindow(const QWidget& window, QEvent& event)
{
    if (event.type() != QEvent::KeyPress || !g_pMainDlg || !window.isActiveWindow() || window.isModal())
        return false;
    const auto& key = static_cast<const QKeyEvent&>(event);
    // An open menu takes its own keys: Enter chooses its item, not the end of a figure.
    if (QApplication::activePopupWidget() || (TypingIntoAField() && !AltCommandKey(key))
        || FocusClaimsKey(key))
        return false;
    return g_pMainDlg->TranslateAccelerator(key);
}

} // namespace qn::ui
