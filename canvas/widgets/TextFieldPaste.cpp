#include "canvas/widgets/TextFieldPaste.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The editable text field that an event sent to the widget reaches: the field itself, the line
// of an editable list or spin box, or the text area whose viewport the widget is.
QWidget* TextField(QObject* watched)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return nullptr;
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->isReadOnly() ? nullptr : edit;
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return TextField(combo->lineEdit());
    if (qobject_cast<QAbstractSpinBox*>(widget))
        return TextField(widget->findChild<QLineEdit*>());
    QWidget* area = widget;
    if (auto* parent = qobject_cast<QAbstractScrollArea*>(widget->parentWidget());
        parent && parent->viewport() == widget)
        area = parent;
    if (auto* text = qobject_cast<QPlainTextEdit*>(area))
        return text->isReadOnly() ? nullptr : text;
    if (auto* text = qobject_cast<QTextEdit*>(area))
        return text->isReadOnly() ? nullptr : text;
    return nullptr;
}

void Insert(QWidget* field, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->insert(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        plain->insertPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(field))
        rich->insertPlainText(text);
}

} // namespace

bool CTextFieldPaste::eventFilter(QObject* watched, QEvent* event)
{
    const bool paste
        = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste);
    // The field's own menu asks the clipboard for text to enable its Paste.
    const bool menu = event->type() == QEvent::ContextMenu;
    if (!paste && !menu)
        return false;
    QWidget* field = TextField(watched);
    if (!field)
        return false;
    const std::optional<QString> text = m_clipboard.OtherProgramText();
    if (!text)
        return false;
    if (menu)
        // A holder that answered is asked again by the menu, and answers; one that did not is
        // not asked: no menu, and the main window says why.
        return m_clipboard.SilentSeconds() > 0;
    if (!text->isEmpty())
        Insert(field, *text);
    return true;
}
