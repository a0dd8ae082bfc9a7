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

} // namespace

bool PassKeyToMainWindow(const QWidget& window, QEvent& event)
{
    if (event.type() != QEvent::KeyPress || !g_pMainDlg || !window.isActiveWindow() || window.isModal())
        return false;
    // An open menu takes its own keys: Enter chooses its item, not the end of a figure.
    if (QApplication::activePopupWidget() || TypingIntoAField())
        return false;
    return g_pMainDlg->TranslateAccelerator(static_cast<const QKeyEvent&>(event));
}

} // namespace qn::ui
