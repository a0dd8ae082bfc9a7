#pragma once

// Pastes into the program's text fields (and their menus) through the clipboard reader with an
// end (QtClipboard.h) while another program on the X server holds the clipboard: the toolkit's
// own paste waits five seconds for each question it asks a holder that never answers. A middle
// click pastes another program's selected text the same way, and text that another program drops
// is read with the drop's bound (DroppedFiles.h). Installed on the application, it sees every
// text field's paste key, menu, click and drop before the field does.

#include "canvas/widgets/DroppedFiles.h"
#include "canvas/widgets/QtClipboard.h"

#include <QObject>
#include <functional>

class QMimeData;
class QMouseEvent;

class CTextFieldPaste : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Tells the user of a drop whose source did not answer (for the seconds waited).
    void SetSilentDropTold(std::function<void(int seconds)> tell) { m_tellSilentDrop = std::move(tell); }

private:
    bool PasteSelection(QObject* watched, const QMouseEvent& click);
    bool DragFromOtherProgram(QObject* watched, QDropEvent& event);

    CQtClipboard m_clipboard;
    CQtClipboard m_selection { nullptr, QClipboard::Selection };
    CDroppedFiles m_drops;
    // What a drag event handed on to the field holds in place of the source's (read already, or
    // stood in for), so that this filter lets it through.
    const QMimeData* m_handedOn = nullptr;
    std::function<void(int)> m_tellSilentDrop;
};
