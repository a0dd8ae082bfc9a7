#pragma once

// Pastes into the program's text fields (and their menus) through the clipboard reader with an
// end (QtClipboard.h) while another program on the X server holds the clipboard: the toolkit's
// own paste waits five seconds for each question it asks a holder that never answers. Installed
// on the application, it sees every text field's paste key and menu before the field does.

#include "canvas/widgets/QtClipboard.h"

#include <QObject>

class CTextFieldPaste : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CQtClipboard m_clipboard;
};
