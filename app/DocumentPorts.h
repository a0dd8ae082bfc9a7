#pragma once

// What the document needs of the windows around it, by role. The document never
// opens a window itself: questions, notices, file dialogs, its dialogs and the
// library window are reached through these ports, which the main window and the
// coming windows implement and tests fake. The canvas is reached directly, through
// its Qt-free core.

#include "platform/MessageBoxCodes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDib;
class CIconInfo;

namespace qn::app {

using ::kButtonsOk;
using ::kButtonsOkCancel;
using ::kButtonsYesNo;
using ::kButtonsYesNoCancel;
using ::kIconHourglass;
using ::kIconInformation;
using ::kIconQuestion;
using ::kIconWarning;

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

// What the document asks of the user: the program's message box, and the
// interface disabled around modal work.
class CDocumentPrompt
{
public:
    virtual ~CDocumentPrompt() = default;
    // Text already translated; answers IDOK, IDCANCEL, IDYES or IDNO.
    virtual int ShowMessage(const std::string& text, unsigned iconId, int buttonSet) = 0;
    // Modal work is bracketed by false and true.
    virtual void EnableInterface(bool /*enable*/) { }
};

// What the window shows of the document, told after each change; every notice
// has a do-nothing default so that tests implement only what they watch.
class CDocumentNotices
{
public:
    virtual ~CDocumentNotices() = default;
    // The current image changed (canvas, size and depth texts, rate controls).
    virtual void ImageSelected(int /*index*/) { }
    // The slots changed (strip layout; toStart scrolls the strip to its start).
    virtual void SlotsChanged(bool /*toStart*/) { }
    // The document type was applied (type button, animated-cursor controls).
    virtual void DocumentTypeApplied(int /*type*/) { }
    virtual void SetCaption(const std::string& /*text*/) { }
    // Rates of the images changed: the rate edit and sliders show the current one.
    virtual void RatesChanged() { }
    // A recent-file list changed: the Open drop-down is rebuilt.
    virtual void RecentFilesChanged() { }
    // The images are about to change under the animated-cursor preview.
    virtual void StopAniPreview() { }
    // The strip's further selection names images that are going or moving: it is emptied.
    virtual void ForgetStripSelection() { }
};

// What the import window hands back after OK: the image cut from the picture
// and what to do with it (a paste mode: 0 append, 1 into the selection, 2
// replace the document). libraryForeign tells the window beforehand that the
// library window shows a file that is no icon library: the window keeps its
// open action as it starts it.
struct SImportedImage
{
    CDib* image = nullptr; // the caller's, filled by the window
    int action = 0;
    bool libraryForeign = false;
};

// What the user chose in the icon search window. The records are the window's and
// stay valid only during the call that hands them over.
struct SIconSearchChoice
{
    std::vector<const CIconInfo*> items; // the chosen images, however many the icon has
    int action = 0; // 0 replaces the document, 1 adds to it
    std::string workingFolder; // the chosen file's folder
};

// The dialogs the document runs: the custom image size; the 16-colour dithering
// of the current image (applied by the dialog, false on Cancel); the
// animated-cursor properties (title and author edited in place, false on Cancel);
// the icon search window (false when the program has none to offer); the import
// window over a picture or a picture file (IDOK or IDCANCEL, -1 when the program
// has none).
class CDocumentDialogs
{
public:
    virtual ~CDocumentDialogs() = default;
    virtual int RunImportDialog(const CDib* /*picture*/, const std::string& /*path*/, SImportedImage& /*out*/)
    {
        return -1;
    }
    virtual bool RunSizeDialog(int& /*width*/, int& /*height*/) { return false; }
    virtual bool RunDitherDialog() { return false; }
    virtual bool RunCursorPropertiesDialog(std::string& /*title*/, std::string& /*author*/,
        const std::string& /*durationLine*/, const std::string& /*framesLine*/)
    {
        return false;
    }
    // The search window on path (empty: on folder, the working folder). take runs
    // after OK, while the window still holds the chosen records. tryOpen: chosen
    // images replace document images of their format instead of opening.
    using TakeIconChoice = std::function<void(const SIconSearchChoice&)>;
    virtual bool RunIconDialog(const std::string& /*path*/, const std::string& /*folder*/, bool /*tryOpen*/,
        const TakeIconChoice& /*take*/)
    {
        return false;
    }
};

// What the program holds of a file it has open.
enum class EHeldFile { None, Rewritable, ReadOnly };

// The icon library window as the document sees it; the defaults are a program
// without one.
class CLibraryPort
{
public:
    virtual ~CLibraryPort() = default;
    virtual bool IsLibraryOpen() const { return false; }
    // True when the open library is not an .icl file (its icons come through the search).
    virtual bool IsLibraryForeign() const { return false; }
    virtual bool IsLibraryModified() const { return false; }
    // Writes the edited icon back and saves the library; false when that did not happen.
    virtual bool SaveLibraryChanges() { return true; }
    // Closes it after its own question; false when the user kept it open.
    virtual bool CloseLibrary() { return true; }
    // False when the program has no library window to open it in.
    virtual bool OpenLibrary(const std::string& /*path*/) { return false; }
    // The images of icon `icon` of the open library, in grid order.
    virtual std::vector<const CIconInfo*> LibraryIcon(int /*icon*/) const { return {}; }
    // Stores the document into the library's current icon; false when that did not happen.
    virtual bool UpdateIconFromDocument() { return false; }
    // The icon UpdateIconFromDocument stores into, as questions name it; empty: none.
    virtual std::string CurrentIconName() const { return {}; }
    // A file or a search result replaced the document while the library is open.
    virtual void DocumentReplaced() { }
    // The document is no longer the icon it was opened from, and has not been stored since.
    virtual bool IsDocumentReplaced() const { return false; }
    // Whether path is the open library's file, and whether the library can write it again
    // as a whole (an .icl library can, an executable cannot).
    virtual EHeldFile LibraryHolds(const std::string& /*path*/) const { return EHeldFile::None; }
    // Something else was written over the library's file: the library now lives only in the
    // program, and counts as changed.
    virtual void LibraryFileOverwritten() { }
};

// The ports a document is built with. The prompt is required; the others may be
// left null, and then nothing is shown, no dialog runs and no library is open.
struct SDocumentPorts
{
    CDocumentPrompt* prompt = nullptr;
    CDocumentNotices* notices = nullptr;
    CDocumentDialogs* dialogs = nullptr;
    CLibraryPort* library = nullptr;
    CFileChooser* chooser = nullptr;
};

} // namespace qn::app
