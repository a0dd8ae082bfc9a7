#pragma once

// The part of the menu port that the document, the image strip and the canvas answer
// themselves; the main window adds what only a window knows (its buttons, activation,
// dialogs and pages). Operations on the selection take the strip's further selected
// images, each once and never the current image again.

#include "app/commands/MenuPort.h"

#include <vector>

class CIconsView;
class CImagePaintArea;
class CQuindelDlg;
class ClipboardPort;
struct IoResult;

namespace qn::app {

class CDocumentMenuPort : public CMenuPort
{
public:
    explicit CDocumentMenuPort(CQuindelDlg& document);

    // Either may be null while the window has none; their commands then do nothing.
    // The canvas is the document's (CQuindelDlg::SetCanvas).
    void SetStrip(CIconsView* strip) { m_strip = strip; }
    void SetClipboard(ClipboardPort* clipboard) { m_clipboard = clipboard; }
    CImagePaintArea* Canvas() const;
    bool ClipboardHasPicture() const;

    bool QuerySaveDocument() override;
    void NewDocument(int type) override;
    void ShowOpenDialog(int openCode) override;
    void DoSave(int saveCode) override;
    void SaveObjectAs() override;
    void SetDocumentType(int typeCode) override;
    void AddImageByCommand(int addCode) override;
    void AddImage(int width, int height, unsigned depth, bool fromCurrent) override;
    void CreateStandardFormats() override;
    void CompleteStandardFormats() override;
    void CreateFormatSet(int commandId) override;
    void SortForWindowsXP() override;
    void DeleteSelectedImages() override;
    void ResizeImage(int sizeCode) override;
    void SetColorDepth(int depthCode) override;
    void MoveImageUp() override;
    void MoveImageDown() override;
    void CropToSelection(const RECT& rect) override;
    RECT CanvasSelection() const override;
    void SelectFirstImage() override;
    void SelectLastImage() override;

    // The select tool also records what its button's double click will act on.
    void SelectTool(int tool) override;
    int CurrentTool() const override;
    void Undo() override;
    void Redo() override;
    void RemoveSelection() override;
    void SetZoom(int level) override;
    int ZoomLevel() const override;
    void AddPolyPoint() override;
    void RemoveLastPolyPoint() override;
    void CancelPolyline() override;
    void RunEffect(int commandId) override;
    void ClearAll() override;
    void FillByFirstBrushColor() override;
    void Copy() override;
    void Cut() override;
    void OnDelete() override;
    void Paste() override;
    void PasteAsNewImage() override;
    void SelectAll() override;

protected:
    CQuindelDlg& Document() { return m_document; }

private:
    std::vector<int> OtherSelected() const;
    // Adding, moving and loading images leave the strip's indices stale.
    void ForgetStripSelection();
    void TellPasteRefused(const IoResult& why);
    // The clipboard's picture through the import window; false when there is none to run.
    // why: the reason the clipboard's picture could not be read, when it could not.
    bool ImportFromClipboard(IoResult* why);

    CQuindelDlg& m_document;
    CIconsView* m_strip = nullptr;
    ClipboardPort* m_clipboard = nullptr;
};

} // namespace qn::app
