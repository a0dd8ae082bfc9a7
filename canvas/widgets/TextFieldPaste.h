#pragma once

// Pastes into the program's text fields (and their menus) through the clipboard reader with an
// end (QtClipboard.h) while another program on the X server holds the clipboard: the toolkit's
// own paste waits five seconds for each question it asks a holder that never answers. A middle
// click pastes another program's selected text the same way. Installed on the application, it
// sees every text field's paste key, menu and click before the field does.

#include "canvas/widgets/QtClipboard.h"

#include <QObject>

class QMouseEvent;

class CTextFieldPaste : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool PasteSelection(QObject* watched, const QMouseEvent& click);

    CQtClipboard m_clipboard;
    CQtClipboard m_selection { nullptr, QClipboard::Selection };
};
