#include "app/commands/DocumentMenuPort.h"

#include "app/CommandIds.h"
#include "app/IconsView.h"
#include "app/MainWindowReadouts.h"
#include "app/QuindelDlg.h"
#include "canvas/ImagePaintArea.h"
#include "image/ColorValue.h"

namespace qn::app {

CDocumentMenuPort::CDocumentMenuPort(CQuindelDlg& document)
    : m_document(document)
{
}

CImagePaintArea* CDocumentMenuPort::Canvas() const
{
    return m_document.Canvas();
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
    // The document empties the strip's selection itself, whichever way an image is added.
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

void CDocumentMenuPort::CreateFormatSet(int commandId)
{
    // The sets are appended after the images: the strip's selection still names the same ones.
    if (commandId == kCmdCreate8BitFormats)
        m_document.Create8BitFormats();
    else if (commandId == kCmdCreate32BitFormats)
        m_document.Create32BitFormats();
    else if (commandId == kCmdCreateAllFormats)
        m_document.CreateAllFormats();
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
    // The document empties the strip's selection when the image moves; at the end it stays.
    m_document.MoveImageUp();
}

void CDocumentMenuPort::MoveImageDown()
{
    // The document empties the strip's selection when the image moves; at the end it stays.
    m_document.MoveImageDown();
}

void CDocumentMenuPort::CropToSelection(const RECT& rect)
{
    m_document.ResizeCanvas(
        m_document.GetCurrentIndex(), rect.right - rect.left, rect.bottom - rect.top, rect);
}

RECT CDocumentMenuPort::CanvasSelection() const
{
    return Canvas() ? Canvas()->GetSelection() : RECT { kUnsetRectLeft, 0, 0, 0 };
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
    CImagePaintArea* canvas = Canvas();
    if (!canvas)
        return;
    if (tool == TOOL_SELECT)
        g_selectButtonState = SelectButtonState(*canvas);
    canvas->SetTool(tool);
}

int CDocumentMenuPort::CurrentTool() const
{
    return Canvas() ? Canvas()->GetTool() : 0;
}

void CDocumentMenuPort::Undo()
{
    if (Canvas())
        Canvas()->Undo(true, false);
}

void CDocumentMenuPort::Redo()
{
    if (Canvas())
        Canvas()->Redo(true);
}

void CDocumentMenuPort::RemoveSelection()
{
    if (!Canvas())
        return;
    Canvas()->SaveUndoState();
    Canvas()->RemoveSelection();
}

void CDocumentMenuPort::SetZoom(int level)
{
    if (Canvas())
        Canvas()->SetZoom(level);
}

int CDocumentMenuPort::ZoomLevel() const
{
    return Canvas() ? Canvas()->GetZoomLevel() : 1;
}

void CDocumentMenuPort::AddPolyPoint()
{
    if (Canvas())
        Canvas()->AddPolyPoint();
}

void CDocumentMenuPort::RemoveLastPolyPoint()
{
    if (Canvas())
        Canvas()->RemoveLastPolyPoint();
}

void CDocumentMenuPort::CancelPolyline()
{
    if (Canvas())
        Canvas()->CancelPolyline();
}

void CDocumentMenuPort::RunEffect(int commandId)
{
    if (!Canvas())
        return;
    switch (commandId) {
    case kCmdFlipHorizontal:
        Canvas()->FlipHorizontal();
        break;
    case kCmdFlipVertical:
        Canvas()->FlipVertical();
        break;
    case kCmdRotateClockwise:
        Canvas()->Rotate(90.0, false, 0);
        break;
    case kCmdRotateCounterClockwise:
        Canvas()->Rotate(270.0, false, 0);
        break;
    case kCmdRotateHalf:
        Canvas()->Rotate(180.0, false, 0);
        break;
    case kCmdInvert:
        Canvas()->InvertColors();
        break;
    default:
        return;
    }
    // A mirror or turn of a kept selection switches the canvas to the select
    // tool: the tool is selected again so that the window shows it.
    SelectTool(Canvas()->GetTool());
}

void CDocumentMenuPort::ClearAll()
{
    // Every pixel becomes transparent (alpha 0) in the background's colour, which the
    // canvas keeps as a COLORREF and the image as a pixel word.
    if (Canvas())
        Canvas()->FillImage(SwapRedBlue(Canvas()->GetBackgroundColor()));
}

void CDocumentMenuPort::FillByFirstBrushColor()
{
    if (Canvas())
        Canvas()->FillImage(Canvas()->GetFirstColor());
}

} // namespace qn::app
