#pragma once

// The windows around a document, for its tests: message boxes answer from a
// script and are recorded, file dialogs answer from a script, the library window
// is open or not as the test sets it.

#include "app/DocumentPorts.h"
#include "app/IconsView.h"
#include "app/QuindelDlg.h"
#include "iconfiles/IconInfo.h"
#include "platform/WinTypes.h"
#include "support/FilePath.h"
#include "testutil/TempSettings.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace qn::test {

// One message box as the document asked for it, kept in call order in FakeDocumentHost::messages
// so a test can check text, icon and buttons afterwards.
struct SShownMessage
{
    std::string text;
    unsigned icon = 0;
    int buttons = 0;
};

class FakeDocumentHost : public qn::app::CDocumentPrompt,
                         public qn::app::CDocumentNotices,
                         public qn::app::CDocumentDialogs,
                         public qn::app::CLibraryPort,
                         public qn::app::CFileChooser
{
public:
    // Each field gets this same object, converted to the matching base, so every call the document
    // makes through its ports lands in this one fake.
    qn::app::SDocumentPorts Ports() { return { this, this, this, this, this }; }

    // Every call is recorded before it is answered. Answers come from the front of the queue; once
    // the queue is empty, an OK-only box gets IDOK and any other box gets IDCANCEL, so an
    // unscripted question is declined.
    int ShowMessage(const std::string& text, unsigned iconId, int buttonSet) override
    {
        messages.push_back({ text, iconId, buttonSet });
        if (answers.empty())
            return buttonSet == qn::app::kButtonsOk ? IDOK : IDCANCEL;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void EnableInterface(bool enable) override { enableCalls.push_back(enable); }
    void SetCaption(const std::string& text) override { caption = text; }
    void StopAniPreview() override { ++previewStops; }
    // Counts each call and, only when a test wired in a strip, empties that view's selection too.
    void ForgetStripSelection() override
    {
        ++stripForgets;
        if (strip)
            strip->ClearSelection();
    }
    // A customSize.x below 1, as the zeroed default is, stands for Cancel. Otherwise both sides
    // come from customSize: for example, {64, 48} sets width 64 and height 48 and returns true.
    bool RunSizeDialog(int& width, int& height) override
    {
        if (customSize.x < 1)
            return false;
        width = customSize.x;
        height = customSize.y;
        return true;
    }
    // Keeps the two read-only lines the document passed and always answers OK with a fixed title
    // and author, so a test can check both what was shown and that the edits were taken.
    bool RunCursorPropertiesDialog(std::string& title, std::string& author, const std::string& durationLine,
        const std::string& framesLine) override
    {
        shownLines = { durationLine, framesLine };
        title = "edited title";
        author = "edited author";
        return true;
    }
    // Every requested path is logged; libraryWindow alone decides whether the library window
    // counts as opened.
    bool OpenLibrary(const std::string& path) override
    {
        libraries.push_back(path);
        return libraryWindow;
    }
    // Returns every record of libraryImages whose m_nIndex equals icon, in stored order.
    // libraryImages keeps ownership, so the pointers last only as long as those records do.
    std::vector<const CIconInfo*> LibraryIcon(int icon) const override
    {
        std::vector<const CIconInfo*> images;
        for (const auto& r : libraryImages)
            if (r->m_nIndex == icon)
                images.push_back(r.get());
        return images;
    }
    bool UpdateIconFromDocument() override
    {
        ++libraryUpdates;
        return libraryUpdateWorks;
    }
    std::string CurrentIconName() const override { return currentIconName; }
    void DocumentReplaced() override { ++documentReplacements; }
    // Once replaced, the document stays replaced: any count above zero answers true.
    bool IsDocumentReplaced() const override { return documentReplacements > 0; }
    // Only the open library's own file is held, as IsSameFile matches it to libraryFile. That file
    // is ReadOnly when the library is foreign and Rewritable otherwise; any other path, or no open
    // library, gives None.
    qn::app::EHeldFile LibraryHolds(const std::string& path) const override
    {
        if (!libraryOpen || !IsSameFile(path, libraryFile))
            return qn::app::EHeldFile::None;
        return libraryForeign ? qn::app::EHeldFile::ReadOnly : qn::app::EHeldFile::Rewritable;
    }
    void LibraryFileOverwritten() override { libraryModified = true; }
    bool IsLibraryModified() const override { return libraryModified; }
    // Records the picture's width (0 without a picture), the path and the foreign flag that
    // arrived in out. Any importAnswer other than IDOK is returned unchanged, so the default -1
    // reads as no import window. Only on IDOK are the scripted image and action written into out.
    int RunImportDialog(const CDib* picture, const std::string& path, qn::app::SImportedImage& out) override
    {
        imports.push_back({ picture ? picture->GetWidth() : 0, path, out.libraryForeign });
        if (importAnswer != IDOK)
            return importAnswer;
        importResult.CopyTo(out.image);
        out.action = importAction;
        return IDOK;
    }
    bool IsLibraryOpen() const override { return libraryOpen; }
    bool IsLibraryForeign() const override { return libraryForeign; }
    // Records path, folder and the try-open flag. With the window available and a choice scripted,
    // it hands that choice to take before answering true; with a null choice it answers true
    // without taking anything, which the tests use as Cancel.
    bool RunIconDialog(
        const std::string& path, const std::string& folder, bool tryOpen, const TakeIconChoice& take) override
    {
        searched.push_back(path);
        searchFolder = folder;
        searchTryOpen = tryOpen;
        if (searchAvailable && iconChoice)
            take(*iconChoice);
        return searchAvailable;
    }

    // Open and save requests share one list in call order; saveRequests counts only the save ones.
    std::vector<std::string> ChooseOpenFiles(const qn::app::SFileRequest& request) override
    {
        requests.push_back(request);
        return openChoice;
    }
    qn::app::SSaveChoice ChooseSaveFile(const qn::app::SFileRequest& request) override
    {
        requests.push_back(request);
        ++saveRequests;
        return saveChoice;
    }

    struct SImport
    {
        int pictureWidth; // 0 for a picture file
        std::string path;
        bool libraryForeign;
    };
    // -1: the program has no import window.
    int importAnswer = -1;
    int importAction = 0;
    // Copied into out.image only when importAnswer is IDOK.
    CPaintDib importResult;
    std::vector<SImport> imports;
    std::deque<int> answers;
    std::string caption;
    int previewStops = 0;
    // The strip whose selection the document empties, when the test has one.
    CIconsView* strip = nullptr;
    int stripForgets = 0;
    std::vector<SShownMessage> messages;
    std::vector<bool> enableCalls;
    // An x below 1 makes RunSizeDialog answer Cancel.
    POINT customSize {};
    std::vector<std::string> shownLines;
    std::vector<std::string> searched;
    bool searchAvailable = false;
    std::string searchFolder;
    bool searchTryOpen = false;
    // What the search window answers after OK; null: the user cancelled.
    const qn::app::SIconSearchChoice* iconChoice = nullptr;
    std::vector<std::string> libraries;
    // What OpenLibrary answers.
    bool libraryWindow = false;
    std::vector<std::unique_ptr<CIconInfo>> libraryImages;
    int libraryUpdates = 0;
    bool libraryUpdateWorks = true;
    std::string currentIconName;
    int documentReplacements = 0;
    bool libraryOpen = false;
    bool libraryForeign = false;
    // The open library's file, and whether the library counts as changed.
    std::string libraryFile;
    bool libraryModified = false;
    std::vector<qn::app::SFileRequest> requests;
    int saveRequests = 0;
    std::vector<std::string> openChoice;
    qn::app::SSaveChoice saveChoice;
};

// An edit of the current image's first pixel, as the canvas makes one: the document has
// something to save.
inline void EditDocument(CQuindelDlg& doc)
{
    // XOR flips all 24 colour bits and OR forces full alpha, so the pixel always differs from
    // before. For example, 0x00000000 becomes 0xFFFFFFFF and 0xFF102030 becomes 0xFFEFDFCF. The
    // image needs at least one pixel.
    uint32_t& pixel = doc.GetCurrentImage()->GetPixels()[0];
    pixel = (pixel ^ 0x00FFFFFFu) | 0xFF000000u;
    doc.SetModified(true);
}

// A fresh document in a window that answers from a script, with settings kept apart.
struct DocumentFixture
{
    // NewDocument runs in the body, after settings, host and doc are all built, so the first
    // document already talks to the fake and writes into the temporary settings.
    DocumentFixture() { doc.NewDocument(); }

    TempSettings settings;
    FakeDocumentHost host;
    // Declared after host so host.Ports() points at a built object.
    CQuindelDlg doc { host.Ports() };
};

} // namespace qn::test
