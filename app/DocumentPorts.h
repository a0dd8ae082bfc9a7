#pragma once

// What the document needs of the window around it. The document never opens a
// window itself: questions, file dialogs, the canvas and the other windows are
// reached through these ports, which the main window implements and tests fake.

#include <cstdint>
#include <string>
#include <vector>

class CDib;

namespace qn::app {

// Message box icons (resource numbers) and button sets of the program's message box.
constexpr unsigned kIconWarning = 177;
constexpr unsigned kIconQuestion = 178;
constexpr unsigned kIconHourglass = 179;
constexpr unsigned kIconInformation = 373;
constexpr int kButtonsYesNo = 0;
constexpr int kButtonsOk = 1;
constexpr int kButtonsYesNoCancel = 2;
constexpr int kButtonsOkCancel = 3;

// A file dialog's request. filter is "Name|*.a;*.b|Name|*.c||"; typeList (save only) is
// the export dialog's "Icon (*.ico)|Cursor (*.cur)|", one type per entry, 1-based.
struct SFileRequest
{
    std::string title;
    std::string filter;
    std::string typeList;
    std::string fileName; // proposed name, or empty
    std::string folder; // start folder, or empty for the dialog's own choice
    std::string defaultExtension; // with its dot, or empty
    int selectedType = 1;
};

struct SSaveChoice
{
    std::string path; // absolute; empty when the user cancelled
    int type = 1; // 1-based entry of typeList (or of filter)
};

class CFileChooser
{
public:
    virtual ~CFileChooser() = default;
    // The chosen files in the dialog's order; empty when cancelled.
    virtual std::vector<std::string> ChooseOpenFiles(const SFileRequest& request) = 0;
    // The dialog asks before overwriting; the answer is final.
    virtual SSaveChoice ChooseSaveFile(const SFileRequest& request) = 0;
};

// The main window as the document sees it. Everything but ShowMessage has a
// do-nothing default so that tests implement only what they watch.
class CDocumentHost
{
public:
    virtual ~CDocumentHost() = default;

    // The program's message box: text already translated; answers IDOK, IDCANCEL,
    // IDYES or IDNO.
    virtual int ShowMessage(const std::string& text, unsigned iconId, int buttonSet) = 0;
    // Modal work is bracketed by false and true.
    virtual void EnableInterface(bool /*enable*/) { }

    // Readouts: the current image changed (canvas, size and depth texts, rate controls);
    // the slots changed (strip layout; toStart scrolls the strip to its start); the
    // document type was applied (type button, animated-cursor controls); the caption.
    virtual void ImageSelected(int /*index*/) { }
    virtual void SlotsChanged(bool /*toStart*/) { }
    virtual void DocumentTypeApplied(int /*type*/) { }
    virtual void SetCaption(const std::string& /*text*/) { }
    // Rates of the images changed: the rate edit and sliders show the current one.
    virtual void RatesChanged() { }
    // A recent-file list changed: the Open drop-down is rebuilt.
    virtual void RecentFilesChanged() { }

    // Canvas.
    virtual void StopAniPreview() { }
    virtual void RemoveCanvasSelection() { }
    virtual void SaveCanvasUndoState() { }
    virtual void UndoCanvas() { }
    // What an undo snapshot records besides the pixels.
    virtual int CanvasTool() const { return 0; }
    virtual uint32_t CanvasBackground() const { return 0; }
    // The hotspot tool shows the document's hotspot.
    virtual void HotspotChanged() { }
    // Pasting into the floating selection of the canvas over the current image.
    virtual void PasteIntoSelection(const CDib& /*picture*/) { }

    // Library window.
    virtual bool IsLibraryOpen() const { return false; }
    // True when the open library is not an .icl file (its icons come through the search).
    virtual bool IsLibraryForeign() const { return false; }
    virtual bool IsLibraryModified() const { return false; }
    // Writes the edited icon back and saves the library; false when that did not happen.
    virtual bool SaveLibraryChanges() { return true; }
    // Closes it after its own question; false when the user kept it open.
    virtual bool CloseLibrary() { return true; }
    virtual void OpenLibrary(const std::string& /*path*/) { }

    // The icon search window; false when the program has none to offer.
    virtual bool OpenFromIconDialog(const std::string& /*path*/) { return false; }

    // Dialogs: the custom image size; the 16-colour dithering of the current image
    // (applied by the dialog, false on Cancel); the animated-cursor properties (title
    // and author edited in place, false on Cancel).
    virtual bool RunSizeDialog(int& /*width*/, int& /*height*/) { return false; }
    virtual bool RunDitherDialog() { return false; }
    virtual bool RunCursorPropertiesDialog(std::string& /*title*/, std::string& /*author*/,
        const std::string& /*durationLine*/, const std::string& /*framesLine*/)
    {
        return false;
    }
};

} // namespace qn::app
