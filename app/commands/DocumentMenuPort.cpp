#include "app/commands/DocumentMenuPort.h"

#include "app/CommandIds.h"
#include "app/IconsView.h"
#include "app/QuindelDlg.h"
#include "canvas/ImagePaintArea.h"
#include "image/ColorValue.h"

namespace qn::app {

CDocumentMenuPort::CDocumentMenuPort(CQuindelDlg& document)
    : m_document(document)
{
}

std::vector<int> CDocumentMenuPort::OtherSelected() const
{
    return m_strip ? m_strip->OtherSelectedImages() : std::vector<int> {};
}

void CDocumentMenuPort::ForgetStripSelection()
{
    if (m_strip)
        m_strip->ClearSelection();
}

bool CDocumentMenuPort::QuerySaveDocument()
{
    return m_document.QuerySaveDocument();
}

void CDocumentMenuPort::NewDocument(int type)
{
    ForgetStripSelection();
    m_document.NewDocument(type);
}

void CDocumentMenuPort::ShowOpenDialog(int openCode)
{
    ForgetStripSelection();
    m_document.ShowOpenDialog(openCode);
}

void CDocumentMenuPort::DoSave(int saveCode)
{
    m_document.DoSave(saveCode);
}
void CDocumentMenuPort::SaveObjectAs()
{
    m_document.SaveObjectAs();
}
void CDocumentMenuPort::SetDocumentType(int typeCode)
{
    m_document.SetDocumentType(typeCode);
}

void CDocumentMenuPort::AddImageByCommand(int addCode)
{
    ForgetStripSelection();
    m_document.AddImageByCommand(addCode);
}

void CDocumentMenuPort::AddImage(int width, int height, unsigned depth, bool fromCurrent)
{
    ForgetStripSelection();
    // The slots are a fixed array: the current image stays where it is while another is added.
    m_document.AddImage(width, height, depth, fromCurrent ? m_document.GetCurrentImage() : nullptr, true);
}

void CDocumentMenuPort::CreateStandardFormats()
{
    ForgetStripSelection();
    m_document.CreateStandardFormats();
}

void CDocumentMenuPort::CompleteStandardFormats()
{
    ForgetStripSelection();
    m_document.CompleteStandardFormats();
}

void CDocumentMenuPort::SortForWindowsXP()
{
    ForgetStripSelection();
    m_document.SortForWindowsXP();
}

void CDocumentMenuPort::DeleteSelectedImages()
{
    const int before = m_document.GetImageCount();
    m_document.DeleteSelectedImages(OtherSelected());
    if (m_document.GetImageCount() != before)
        ForgetStripSelection();
}

void CDocumentMenuPort::ResizeImage(int sizeCode)
{
    m_document.ResizeImage(sizeCode);
}
void CDocumentMenuPort::SetColorDepth(int depthCode)
{
    m_document.SetColorDepth(depthCode, OtherSelected());
}

void CDocumentMenuPort::MoveImageUp()
{
    ForgetStripSelection();
    m_document.MoveImageUp();
}

void CDocumentMenuPort::MoveImageDown()
{
    ForgetStripSelection();
    m_document.MoveImageDown();
}

void CDocumentMenuPort::CropToSelection(const RECT& rect)
{
    m_document.ResizeCanvas(
        m_document.GetCurrentIndex(), rect.right - rect.left, rect.bottom - rect.top, rect);
}

RECT CDocumentMenuPort::CanvasSelection() const
{
    return m_canvas ? m_canvas->GetSelection() : RECT { kUnsetRectLeft, 0, 0, 0 };
}

void CDocumentMenuPort::SelectFirstImage()
{
    m_document.SelectImage(0);
}
void CDocumentMenuPort::SelectLastImage()
{
    m_document.SelectImage(m_document.GetImageCount() - 1);
}

void CDocumentMenuPort::SelectTool(int tool)
{
    if (m_canvas)
        m_canvas->SetTool(tool);
}

int CDocumentMenuPort::CurrentTool() const
{
    return m_canvas ? m_canvas->GetTool() : 0;
}

void CDocumentMenuPort::Undo()
{
    if (m_canvas)
        m_canvas->Undo(true, false);
}

void CDocumentMenuPort::Redo()
{
    if (m_canvas)
        m_canvas->Redo(true);
}

void CDocumentMenuPort::RemoveSelection()
{
    if (!m_canvas)
        return;
    m_canvas->SaveUndoState();
    m_canvas->RemoveSelection();
}

void CDocumentMenuPort::SetZoom(int level)
{
    if (m_canvas)
        m_canvas->SetZoom(level);
}

int CDocumentMenuPort::ZoomLevel() const
{
    return m_canvas ? m_canvas->GetZoomLevel() : 1;
}

void CDocumentMenuPort::AddPolyPoint()
{
    if (m_canvas)
        m_canvas->AddPolyPoint();
}

void CDocumentMenuPort::RemoveLastPolyPoint()
{
    if (m_canvas)
        m_canvas->RemoveLastPolyPoint();
}

void CDocumentMenuPort::CancelPolyline()
{
    if (m_canvas)
        m_canvas->CancelPolyline();
}

void CDocumentMenuPort::RunEffect(int commandId)
{
    if (!m_canvas)
        return;
    switch (commandId) {
    case kCmdFlipHorizontal:
        m_canvas->FlipHorizontal();
        break;
    case kCmdFlipVertical:
        m_canvas->FlipVertical();
        break;
    case kCmdRotateClockwise:
        m_canvas->Rotate(90.0, false, 0);
        break;
    case kCmdRotateCounterClockwise:
        m_canvas->Rotate(270.0, false, 0);
        break;
    case kCmdRotateHalf:
        m_canvas->Rotate(180.0, false, 0);
        break;
    case kCmdInvert:
        m_canvas->InvertColors();
        break;
    default:
        return;
    }
    // A mirror or turn of a kept selection switches the canvas to the select
    // tool: the tool is selected again so that the window shows it.
    SelectTool(m_canvas->GetTool());
}

void CDocumentMenuPort::ClearAll()
{
    // Every pixel becomes transparent (alpha 0) in the background's colour, which the
    // canvas keeps as a COLORREF and the image as a pixel word.
    if (m_canvas)
        m_canvas->FillImage(SwapRedBlue(m_canvas->GetBackgroundColor()));
}

void CDocumentMenuPort::FillByFirstBrushColor()
{
    if (m_canvas)
        m_canvas->FillImage(m_canvas->GetFirstColor());
}

} // namespace qn::app
