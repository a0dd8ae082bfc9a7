// The Edit menu's clipboard and selection commands on the document's canvas.

#include "app/DocumentPorts.h"
#include "app/QuindelDlg.h"
#include "app/commands/DocumentMenuPort.h"
#include "canvas/ClipboardPort.h"
#include "canvas/ImageAreaSelection.h"
#include "canvas/ImagePaintArea.h"
#include "support/TextFormat.h"

namespace qn::app {

bool CDocumentMenuPort::ClipboardHasPicture() const
{
    return m_clipboard && ::ClipboardHasPicture(*m_clipboard);
}

void CDocumentMenuPort::Copy()
{
    if (Canvas() && m_clipboard)
        Canvas()->CopyToClipboard(*m_clipboard);
}

void CDocumentMenuPort::OnDelete()
{
    if (Canvas() && !Canvas()->DeleteSelection())
        ClearAll();
}

void CDocumentMenuPort::Cut()
{
    Copy();
    OnDelete();
}

void CDocumentMenuPort::Paste()
{
    if (!Canvas() || !m_clipboard)
        return;
    IoResult why;
    if (!Canvas()->PasteFromClipboard(*m_clipboard, &why)) {
        if (why.failure != IoFailure::TooLarge || !ImportFromClipboard(&why))
            TellPasteRefused(why);
        return;
    }
    // The paste switched the canvas to the select tool: the window shows it.
    SelectTool(Canvas()->GetTool());
}

bool CDocumentMenuPort::ImportFromClipboard(IoResult* why)
{
    // A picture larger than an image can be is cut down in the import window; one larger than
    // that window holds is read smaller, or refused with its limit.
    CPaintDib picture;
    if (!ReadClipboardPicture(*m_clipboard, &picture, why, kMaxDibSide, kMaxAreaPicturePixels)
        || !m_document.ImportPicture(&picture, {}))
        return false;
    SelectTool(Canvas()->GetTool());
    return true;
}

void CDocumentMenuPort::PasteAsNewImage()
{
    if (!Canvas() || !m_clipboard)
        return;
    CPaintDib picture;
    IoResult why;
    if (!ReadClipboardPicture(*m_clipboard, &picture, &why, kMaxPasteSide)) {
        // A larger picture goes to the import window, which adds the image itself.
        if (why.failure != IoFailure::TooLarge || !ImportFromClipboard(&why))
            TellPasteRefused(why);
        return;
    }
    ForgetStripSelection();
    if (!m_document.AddImage(picture.GetWidth(), picture.GetHeight(), 32, nullptr, true))
        return;
    m_document.PutCurrentImageOnCanvas();
    Paste();
}

void CDocumentMenuPort::TellPasteRefused(const IoResult& why)
{
    // Nothing offered: the paste items are disabled then, and a key press does nothing.
    if (!ClipboardHasPicture())
        return;
    m_document.ShowMessage("paste_refused", "Sorry, the picture on the clipboard cannot be pasted: %s.",
        kIconWarning, kButtonsOk, { why.reason });
}

void CDocumentMenuPort::SelectAll()
{
    if (Canvas())
        Canvas()->SelectAll();
}

} // namespace qn::app
