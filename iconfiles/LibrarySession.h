#pragma once

// What the library window and the library toolbar do, without the windows:
// the questions they ask, what they store from the document and when, what
// they write and what they tell the user. The windows translate clicks into
// these calls and show the library; the main window answers through
// CLibraryHost.

#include "iconfiles/IconLibrary.h"
#include "platform/MessageBoxCodes.h"
#include "support/HistoryList.h"

#include <optional>
#include <string>
#include <vector>

// The recent libraries, at most this many.
constexpr int kMaxRecentLibraries = 16;

// The line of "update_lib" that says what Yes does, above the icon's name.
constexpr const char* kStoreIconAnswerKey = "update_lib_yes";
constexpr const char* kStoreIconAnswerText
    = "Yes replaces the images of this icon of the library with those now in the editor:";

// One image of the document as the library takes it.
struct SDocumentImage
{
    const CDib* image = nullptr;
    unsigned depth = 0;
    // The image is as it came from the library's icon: its bytes in the file stay as they are.
    bool asRead = false;
};

// The main window as the library sees it.
class CLibraryHost
{
public:
    virtual ~CLibraryHost() = default;
    // The text of key in section "Msg" (English default), each "%s" filled from args in turn,
    // then the subject (what the question is about, a name: not translated) on a line of its own.
    virtual int ShowMessage(const char* key, const char* defaultText, unsigned icon, int buttons,
        const std::vector<std::string>& args = {}, const std::string& subject = {})
        = 0;
    // The text of key in section "Msg"; defaultText when the language file has none.
    virtual std::string Text(const char* /*key*/, const char* defaultText) const { return defaultText; }
    virtual bool IsDocumentModified() const = 0;
    virtual void SetDocumentModified(bool modified) = 0;
    // Saves the document as its Save command does; false when it was not saved.
    virtual bool SaveDocument() = 0;
    // The document takes the images of icon `icon`, after asking about its own
    // changes when askFirst; false when the user cancelled or the icon has no image it takes.
    virtual bool OpenLibraryIcon(int icon, bool askFirst) = 0;
    // The document's images as an .icl library keeps them: reduced to their
    // depths, transparent below the alpha level, the rest made opaque.
    virtual IconRecords DocumentAsIcon() = 0;
    virtual std::vector<SDocumentImage> DocumentImages() = 0;
    virtual SIconEncodeOptions EncodeOptions() const = 0;
    // The window colour that thumbnails are shaded from.
    virtual COLORREF WindowColor() const = 0;
    // A save dialog for an .icl file; empty when cancelled.
    virtual std::string ChooseLibraryFile(const std::string& proposedName, const std::string& folder) = 0;
    // An open dialog for a library; empty when cancelled.
    virtual std::string ChooseLibraryToOpen(const std::string& folder) = 0;
    // "name - Quindel Nemi"; empty: the program's own caption.
    virtual void SetCaption(const std::string& text) = 0;
    // The notice shown while an .icl file is written.
    virtual void ShowSavingNotice(bool /*show*/) { }
    // The library opened, changed kind or closed: the windows show it anew.
    virtual void LibraryChanged() { }
    // The library was written to path, which may be a file the document holds.
    virtual void FileWritten(const std::string& /*path*/) { }
    // When something was written over the document's own file, the document's question and
    // its save on Yes, so that its images do not go unasked; false: stop.
    virtual bool QueryOverwrittenDocument() { return true; }
};

class CLibrarySession
{
public:
    explicit CLibrarySession(CLibraryHost& host)
        : m_host(host)
    {
    }

    CIconLibrary& Library() { return m_library; }
    const CIconLibrary& Library() const { return m_library; }
    CHistoryList& History() { return m_history; }
    std::string m_strLastFolder;

    // ----- The toolbar.
    // Opens a library file; a file without icons is reported and leaves the
    // recent list. False then.
    bool OpenLibrary(const std::string& path);
    // The toolbar's open command: after the questions about unsaved work, the
    // file chosen in a dialog (index < 0) or recent library `index`.
    void OnOpenLibrary(int index);
    // A library dropped on the main window or named on its command line: the
    // same questions, then OpenLibrary. False when it did not open.
    bool OpenLibraryAfterAsking(const std::string& path);
    void OnNewLibrary();
    void OnSaveLibrary() { SaveChanges(false); }
    void OnSaveLibraryAs() { SaveIcl(true); }

    // ----- The library window.
    int LoadLibraryFile(const std::string& path, IoResult* result = nullptr);
    void NewLibrary();
    void AddIcon();
    // Deletes the icon that grid image `image` belongs to, after asking.
    void DeleteSelectedIcon(int image);
    // Stores the document into the current icon; false when that did not happen.
    bool UpdateIconFromDocument();
    // Stores the document when it changed (asking first when `ask`, or when it
    // replaced the icon's) and saves an .icl library; false when what the user
    // asked for was not done.
    bool SaveChanges(bool ask);
    bool SaveIcl(bool saveAs);
    // Offers to save, then closes; false when the library stays open.
    bool CloseLibrary();
    void OnIconDoubleClicked(int image);
    // The document takes icon `icon`, which becomes the current one.
    void OpenIcon(int icon);
    // The library window's chosen grid image, which the delete command acts on; -1: none.
    int SelectedImage() const { return m_nSelectedImage; }
    void SetSelectedImage(int image) { m_nSelectedImage = image; }

    // The question before the document or the library goes away: "save_lib"
    // when either is modified, and the save on Yes. False: stop.
    bool QuerySave();

    // The library was changed and a save of it would now write other bytes than
    // it held when it was opened or last saved: a change undone, or an icon stored
    // as it already stood, leaves nothing to ask about. A library made new, or whose
    // file something else wrote over, has nothing on disk and counts as changed.
    bool IsModified() const;
    // Something else was written over the library's file.
    void FileOverwritten();

    // The icon the document is stored into, as questions name it: the
    // library's file and the icon's number as the window shows it; empty
    // without a current icon.
    std::string CurrentIconName() const;
    // A file or a search result replaced the document while the library is
    // open: it is no longer the icon it was opened from, so it goes into the
    // library only after a question that names the icon.
    void DocumentReplaced() { m_bDocumentReplaced = true; }
    bool IsDocumentReplaced() const { return m_bDocumentReplaced; }

private:
    // The questions before a library replaces the document's or the library's unsaved work.
    bool MayReplaceWork();
    std::optional<size_t> Fingerprint() const;
    // The document holds something to store into the current icon: a change, or the images
    // of a file opened in its place. Only a change is unsaved work: the file is on disk.
    bool HasDocumentToStore() const { return m_host.IsDocumentModified() || m_bDocumentReplaced; }
    bool WriteBackIntoFile();
    // An icon of more images than an .icl file keeps would come back as none:
    // it is refused, and the user told, before it goes into the library.
    bool FitsInAnIcon(const IconRecords& images);
    // "update_lib", saying what Yes does to which icon; the answer.
    int AskToStoreIcon();
    // The document takes icon `icon`; true when it did. askFirst: false when the question about
    // the document's work was asked before.
    bool TakeIcon(int icon, bool askFirst = true);

    CLibraryHost& m_host;
    CIconLibrary m_library;
    CHistoryList m_history;
    int m_nSelectedImage = -1;
    bool m_bDocumentReplaced = false;
    // What a save wrote, or would have written, when the library last stood on disk as it is
    // held; none while nothing on disk holds it.
    std::optional<size_t> m_savedFingerprint;
    SIconEncodeOptions m_savedOptions;
};

// The name of the backup copy kept before an executable is written into.
std::string BackupPathOf(const std::string& path);
