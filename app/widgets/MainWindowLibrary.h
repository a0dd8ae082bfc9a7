#pragma once

// The main window's side of the icon library: the port the document asks
// about the open library, the host the library session asks about the
// document, the library history and folder kept in the settings, and the
// library window, made when a library opens and let go when it closes.

#include "app/DocumentPorts.h"
#include "iconfiles/LibrarySession.h"

#include <memory>

class CQuindelDlgWidget;
class CLibraryDlg;
class CMessageDlg;
class CLibraryTools;

namespace qn::app {

class CMainWindowLibrary : public CLibraryPort, public CLibraryHost
{
public:
    explicit CMainWindowLibrary(CQuindelDlgWidget& window);
    ~CMainWindowLibrary() override;

    CLibrarySession& Session() { return m_session; }
    CLibraryDlg* Window() const;
    CLibraryTools* Toolbar() const;
    void LoadSettings();
    void SaveSettings();
    // A main-menu library command (kCmdNewLibrary ... kCmdLibraryDeleteIcon).
    void RunCommand(int id);
    // Recent library `index` of the File menu's list.
    void OpenRecent(int index);

    // CLibraryPort
    bool IsLibraryOpen() const override { return m_session.Library().IsOpen(); }
    bool IsLibraryForeign() const override { return IsLibraryOpen() && !m_session.Library().IsIcl(); }
    bool IsLibraryModified() const override { return m_session.IsModified(); }
    bool SaveLibraryChanges() override { return m_session.SaveChanges(true); }
    bool CloseLibrary() override { return m_session.CloseLibrary(); }
    bool OpenLibrary(const std::string& path) override;
    std::vector<const CIconInfo*> LibraryIcon(int icon) const override;
    bool UpdateIconFromDocument() override { return m_session.UpdateIconFromDocument(); }
    std::string CurrentIconName() const override { return m_session.CurrentIconName(); }
    void DocumentReplaced() override { m_session.DocumentReplaced(); }
    bool IsDocumentReplaced() const override { return m_session.IsDocumentReplaced(); }
    EHeldFile LibraryHolds(const std::string& path) const override;
    void LibraryFileOverwritten() override;

    // CLibraryHost
    int ShowMessage(const char* key, const char* defaultText, unsigned icon, int buttons,
        const std::vector<std::string>& args, const std::string& subject) override;
    std::string Text(const char* key, const char* defaultText) const override;
    bool IsDocumentModified() const override;
    void SetDocumentModified(bool modified) override;
    bool SaveDocument() override;
    bool OpenLibraryIcon(int icon, bool askFirst) override;
    IconRecords DocumentAsIcon() override;
    std::vector<SDocumentImage> DocumentImages() override;
    SIconEncodeOptions EncodeOptions() const override;
    COLORREF WindowColor() const override;
    std::string ChooseLibraryFile(const std::string& proposedName, const std::string& folder) override;
    std::string ChooseLibraryToOpen(const std::string& folder) override;
    void SetCaption(const std::string& text) override;
    void ShowSavingNotice(bool show) override;
    void LibraryChanged() override;
    void FileWritten(const std::string& path) override;
    bool QueryOverwrittenDocument() override;
    CMessageDlg* SavingNotice() const { return m_savingNotice.get(); }

private:
    CQuindelDlgWidget& m_window;
    CLibrarySession m_session;
    std::unique_ptr<CMessageDlg> m_savingNotice;
};

} // namespace qn::app
