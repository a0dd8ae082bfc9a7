#include "canvas/widgets/TextFieldPaste.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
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

// Puts the field's cursor at a point of the widget clicked (the line, or the text area's viewport).
void PlaceCursor(QWidget* field, QPoint at)
{
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->setCursorPosition(edit->cursorPositionAt(at));
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        plain->setTextCursor(plain->cursorForPosition(at));
    else if (auto* rich = qobject_cast<QTextEdit*>(field))
        rich->setTextCursor(rich->cursorForPosition(at));
}

bool InToolkitPlacesList(QObject* watched)
{
    for (auto* widget = qobject_cast<QWidget*>(watched); widget && !widget->isWindow();
         widget = widget->parentWidget()) {
        if (qstrcmp(widget->metaObject()->className(), "QSidebar") == 0)
            return true;
    }
    return false;
}

// Hands a drag event on to the widget with other data, and its answer back.
template <class Event, class Point>
void HandOn(QObject* to, QDropEvent& event, const QMimeData& data, Point at)
{
    Event handed(at, event.possibleActions(), &data, event.buttons(), event.modifiers());
    handed.setDropAction(event.dropAction());
    handed.setAccepted(event.isAccepted());
    QCoreApplication::sendEvent(to, &handed);
    event.setAccepted(handed.isAccepted());
    event.setDropAction(handed.dropAction());
}

} // namespace

bool CTextFieldPaste::DragFromOtherProgram(QObject* watched, QDropEvent& event)
{
    if (event.mimeData() == m_handedOn || !m_drops.FromOtherProgram(event))
        return false;
    // The places list of the toolkit's own file dialog reads another program's file list as a drag
    // enters it, with the toolkit's waits: it takes none (the file name's box takes their text).
    if (InToolkitPlacesList(watched)) {
        event.ignore();
        return true;
    }
    if (!TextField(watched))
        return false;
    // The fields do with the text what they do with the toolkit's, which would ask the source at
    // the drop, and a text area at every move of the drag too.
    QMimeData data;
    if (event.type() == QEvent::Drop) {
        const QString text = m_drops.OtherProgramText();
        if (const int silent = m_drops.SilentSeconds(); silent > 0) {
            // The drop ends refused, the field's mark of where it would land goes, and the main
            // window says why.
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(watched, &leave);
            event.ignore();
            if (m_tellSilentDrop)
                m_tellSilentDrop(silent);
            return true;
        }
        data.setText(text);
    } else if (event.mimeData()->hasFormat(QStringLiteral("text/plain"))
        || event.mimeData()->hasFormat(QStringLiteral("text/plain;charset=utf-8"))) {
        // The formats came with the drag; a field only looks whether there is text.
        data.setText(QStringLiteral(" "));
    }
    m_handedOn = &data;
    if (event.type() == QEvent::DragEnter)
        HandOn<QDragEnterEvent>(watched, event, data, event.position().toPoint());
    else if (event.type() == QEvent::DragMove)
        HandOn<QDragMoveEvent>(watched, event, data, event.position().toPoint());
    else
        HandOn<QDropEvent>(watched, event, data, event.position());
    m_handedOn = nullptr;
    return true;
}

bool CTextFieldPaste::PasteSelection(QObject* watched, const QMouseEvent& click)
{
    // Only a click on the text itself: the buttons of a list or spin box paste nothing.
    QWidget* field = TextField(watched);
    auto* area = qobject_cast<QAbstractScrollArea*>(field);
    if (!field || (watched != field && !(area && watched == area->viewport())))
        return false;
    const std::optional<QString> text = m_selection.OtherProgramText();
    if (!text)
        return false;
    // The text goes where the click was, as the toolkit puts it; a holder that did not answer
    // gives none, and the main window says why.
    if (!text->isEmpty()) {
        PlaceCursor(field, click.position().toPoint());
        Insert(field, *text);
    }
    return true;
}

bool CTextFieldPaste::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove
        || event->type() == QEvent::Drop)
        return DragFromOtherProgram(watched, *static_cast<QDropEvent*>(event));
    // The toolkit pastes the selected text as the middle button comes up (the press only places
    // a line's cursor).
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton)
        return PasteSelection(watched, *static_cast<QMouseEvent*>(event));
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
