/*
 * Links the main window and the icon library session both ways. The document asks about the open
 * library through the port methods, and the session calls back through the host methods to read,
 * save or replace the document, show messages and choose files. The recent-library list and last
 * folder are loaded and saved under the current user's settings key. Menu commands are passed to
 * the session, and the library toolbar is refreshed afterwards. LibraryChanged makes the library
 * window when a library opens and releases it after one closes, then refreshes the toolbar, the
 * recent-file menus and the window.
 */
#include "app/widgets/MainWindowLibrary.h"

#include "app/CommandIds.h"
#include "app/Globals.h"
#include "app/QuindelDlg.h"
#include "app/widgets/QuindelDlgWidget.h"
#include "app/widgets/ToolWindows.h"
#include "iconfiles/widgets/IconsListCtrlWidget.h"
#include "iconfiles/widgets/LibraryDlg.h"
#include "iconfiles/widgets/LibraryTools.h"
#include "platform/AppProfile.h"
#include "support/FilePath.h"
#include "support/LanguageManager.h"
#include "support/TextFormat.h"
#include "ui/MessageDlg.h"

#include <QTimer>

namespace qn::app {
namespace {

constexpr const char* kLastFolderValue = "Last library folder";
// Each filter is a run of description and pattern pairs split by '|' and ended by "||"; the save
// filter offers only .icl, while the open filter also takes executables and libraries.
constexpr const char* kSaveFilter = "Icons library (*.icl)|*.icl|All Files (*.*)|*.*||";
constexpr const char* kOpenFilter = "Icons library (*.icl,*.exe,*.dll,*.mun,*.ocx,*.vbx,*.drv,*.cpl)"
                                    "|*.exe;*.dll;*.mun;*.ocx;*.vbx;*.drv;*.cpl;*.icl||";

std::string HistoryKey()
{
    // Shared by LoadSettings and SaveSettings, so both read and write the same key.
    return "Software\\" + g_makerKeyName + "\\" + g_appName + "\\Libraries history";
}

} // namespace

// The session gets this object as its host, so its calls come back to the host methods below.
CMainWindowLibrary::CMainWindowLibrary(CQuindelDlgWidget& window)
    : m_window(window)
    , m_session(*this)
{
}

CMainWindowLibrary::~CMainWindowLibrary() = default;

CLibraryDlg* CMainWindowLibrary::Window() const
{
    return static_cast<CLibraryDlg*>(m_window.ToolWindows().Get(EToolWindow::LibraryWindow));
}

CLibraryTools* CMainWindowLibrary::Toolbar() const
{
    return static_cast<CLibraryTools*>(m_window.ToolWindows().Get(EToolWindow::LibraryToolbar));
}

void CMainWindowLibrary::LoadSettings()
{
    // The limit is set before Load so it already applies while the saved entries are read.
    m_session.History().SetMaxCount(kMaxRecentLibraries);
    m_session.History().Load(HKEY_CURRENT_USER, HistoryKey());
    m_session.m_strLastFolder = ReadProfileText("", kLastFolderValue, "");
}

void CMainWindowLibrary::SaveSettings()
{
    m_session.History().Save(HKEY_CURRENT_USER, HistoryKey());
    WriteProfileString("", kLastFolderValue, m_session.m_strLastFolder);
}

void CMainWindowLibrary::RunCommand(int id)
{
    switch (id) {
    case kCmdNewLibrary:
        m_session.OnNewLibrary();
        break;
    case kCmdOpenLibrary:
        // -1 names no entry of the recent list, unlike the index that OpenRecent passes.
        m_session.OnOpenLibrary(-1);
        break;
    case kCmdSaveLibrary:
        m_session.OnSaveLibrary();
        break;
    case kCmdSaveLibraryAs:
        m_session.OnSaveLibraryAs();
        break;
    case kCmdLibraryAddIcon:
        m_session.AddIcon();
        break;
    case kCmdLibraryDeleteIcon:
        m_session.DeleteSelectedIcon(m_session.SelectedImage());
        break;
    default:
        // Unknown ids return here and skip the toolbar refresh.
        return;
    }
    // The toolbar exists only after it has been made, so it may be null.
    if (CLibraryTools* toolbar = Toolbar())
        toolbar->ShowLibraryState();
}

void CMainWindowLibrary::OpenRecent(int index)
{
    m_session.OnOpenLibrary(index);
}

bool CMainWindowLibrary::OpenLibrary(const std::string& path)
{
    m_session.OpenLibraryAfterAsking(path);
    // Returns true whatever the asking or opening led to.
    return true;
}

EHeldFile CMainWindowLibrary::LibraryHolds(const std::string& path) const
{
    const CIconLibrary& library = m_session.Library();
    // A library made new has no file yet: its path is only the name proposed for it.
    if (!library.IsOpen() || library.Path() == kNewLibraryPath || !IsSameFile(path, library.Path()))
        return EHeldFile::None;
    // Only an .icl file can be rewritten; a library read from an executable or DLL is reported as
    // read-only.
    return library.IsIcl() ? EHeldFile::Rewritable : EHeldFile::ReadOnly;
}

void CMainWindowLibrary::LibraryFileOverwritten()
{
    m_session.FileOverwritten();
    LibraryChanged();
}

void CMainWindowLibrary::FileWritten(const std::string& path)
{
    m_window.Document().FileOverwritten(path);
}

bool CMainWindowLibrary::QueryOverwrittenDocument()
{
    return m_window.Document().QueryOverwrittenFile();
}

std::vector<const CIconInfo*> CMainWindowLibrary::LibraryIcon(int icon) const
{
    // The session's non-const pointers are copied into a vector of const pointers through the
    // range constructor.
    const std::vector<CIconInfo*> images = m_session.Library().IconsWithId(icon);
    return { images.begin(), images.end() };
}

int CMainWindowLibrary::ShowMessage(const char* key, const char* defaultText, unsigned icon, int buttons,
    const std::vector<std::string>& args, const std::string& subject)
{
    const std::string pattern = g_languageManager.GetText("Msg", key, defaultText);
    const std::string a = args.size() > 0 ? args[0] : std::string();
    const std::string b = args.size() > 1 ? args[1] : std::string();
    const std::string c = args.size() > 2 ? args[2] : std::string();
    // At most three arguments are used and any further ones are dropped; for example, args
    // {"a.icl"} formats the pattern with a alone.
    const std::string text = args.empty() ? FormatText(pattern, {})
        : args.size() == 1                ? FormatText(pattern, { a })
        : args.size() == 2                ? FormatText(pattern, { a, b })
                                          : FormatText(pattern, { a, b, c });
    return m_window.ShowMessage(WithSubject(text, subject), icon, buttons);
}

std::string CMainWindowLibrary::Text(const char* key, const char* defaultText) const
{
    return g_languageManager.GetText("Msg", key, defaultText);
}

bool CMainWindowLibrary::IsDocumentModified() const
{
    return m_window.Document().IsModified();
}

void CMainWindowLibrary::SetDocumentModified(bool modified)
{
    m_window.Document().SetModified(modified);
}

bool CMainWindowLibrary::SaveDocument()
{
    // Saving can leave the document modified, for instance if the save is cancelled, so success is
    // read from the modified flag.
    m_window.Document().DoSave(kCmdSaveObject);
    return !m_window.Document().IsModified();
}

bool CMainWindowLibrary::OpenLibraryIcon(int icon, bool askFirst)
{
    const bool opened = m_window.Document().OpenLibraryIcon(icon, askFirst);
    // The window is refreshed whether or not the icon opened.
    m_window.RefreshFromState();
    return opened;
}

IconRecords CMainWindowLibrary::DocumentAsIcon()
{
    return m_window.Document().LibraryIconRecords(WindowColor());
}

std::vector<SDocumentImage> CMainWindowLibrary::DocumentImages()
{
    CQuindelDlg& doc = m_window.Document();
    std::vector<SDocumentImage> images;
    for (int k = 0; k < doc.GetImageCount(); ++k)
        images.push_back({ doc.GetImage(k), doc.GetImageDepth(k), doc.IsAsReadFromLibrary(k) });
    return images;
}

SIconEncodeOptions CMainWindowLibrary::EncodeOptions() const
{
    return m_window.Document().EncodeOptions();
}

COLORREF CMainWindowLibrary::WindowColor() const
{
    return CIconsListCtrlWidget::kWindowColor;
}

std::string CMainWindowLibrary::ChooseLibraryFile(const std::string& proposedName, const std::string& folder)
{
    SFileRequest request;
    request.filter = kSaveFilter;
    request.fileName = proposedName;
    request.folder = folder;
    request.defaultExtension = ".icl";
    // The interface stays disabled while the modal file dialog is up, so the window takes no
    // commands until a file is chosen.
    m_window.EnableInterface(false);
    const SSaveChoice choice = m_window.FileChooser().ChooseSaveFile(request);
    m_window.EnableInterface(true);
    return choice.path;
}

std::string CMainWindowLibrary::ChooseLibraryToOpen(const std::string& folder)
{
    SFileRequest request;
    request.filter = kOpenFilter;
    request.folder = folder;
    m_window.EnableInterface(false);
    const std::vector<std::string> chosen = m_window.FileChooser().ChooseOpenFiles(request);
    m_window.EnableInterface(true);
    // An empty string means nothing was chosen; of several chosen files, only the first is used.
    return chosen.empty() ? std::string() : chosen.front();
}

void CMainWindowLibrary::SetCaption(const std::string& text)
{
    // An empty text restores the default caption with the program name and version.
    m_window.SetCaption(text.empty() ? g_appName + " " + g_appVersion + " by Dravik Software" : text);
}

void CMainWindowLibrary::ShowSavingNotice(bool show)
{
    if (!show) {
        // Resetting the pointer destroys the notice.
        m_savingNotice.reset();
        return;
    }
    m_savingNotice = std::make_unique<CMessageDlg>(
        g_languageManager.GetText("Msg", "save_icl", "Saving ICL... Please wait..."), kIconHourglass,
        kButtonsNone, &m_window);
    m_savingNotice->show();
    // Painted now: the file is written before the event loop runs again.
    m_savingNotice->repaint();
}

void CMainWindowLibrary::LibraryChanged()
{
    CToolWindows& windows = m_window.ToolWindows();
    // The library window is made on the first open and reused after that; it is shown only while
    // the main window is visible.
    if (m_session.Library().IsOpen()) {
        CLibraryDlg* window = Window();
        if (!window) {
            auto made = std::make_unique<CLibraryDlg>(m_session, &m_window);
            window = made.get();
            windows.Set(EToolWindow::LibraryWindow, std::move(made));
        }
        window->ShowLibrary();
        if (m_window.isVisible() && !window->isVisible())
            window->show();
    } else if (CLibraryDlg* window = Window()) {
        window->hide();
        // Let go once the command that closed it (perhaps its own button) has returned.
        QTimer::singleShot(0, &m_window, [this] {
            if (!m_session.Library().IsOpen() && Window())
                m_window.ToolWindows().Set(EToolWindow::LibraryWindow, nullptr);
        });
    }
    if (CLibraryTools* toolbar = Toolbar()) {
        toolbar->ShowLibraryState();
        toolbar->RefreshRecentLibraries();
    }
    // The recent libraries appear in the File menu, so the main window's lists are refilled too.
    m_window.RecentFilesChanged();
    m_window.RefreshFromState();
}

} // namespace qn::app
