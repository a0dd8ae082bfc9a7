/*
 * Builds the library tool window from a fixed layout, gives its six command buttons their glyphs
 * and colours, and forwards each click to the library session it was given. The Open button
 * carries a drop-down menu that RefreshRecentLibraries fills from the session's history, and
 * OnOpenLibrary turns the item picked there into an index for the session. After every handled
 * command, ShowLibraryState re-reads the session's library to switch Save, Save as, Add and Delete
 * on or off. The session is held by reference, so it must outlive the window.
 */
#include "iconfiles/widgets/LibraryTools.h"

#include "iconfiles/LibrarySession.h"
#include "iconfiles/widgets/LibraryGlyphs.h"
#include "iconfiles/widgets/RecentFileIcon.h"
#include "platform/AppProfile.h"
#include "support/FilePath.h"
#include "support/LanguageManager.h"
#include "ui/ButtonST.h"
#include "ui/ButtonStyle.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/IconResources.h"
#include "ui/MainWindowPort.h"
#include "ui/Translate.h"
#include "ui/UiText.h"
#include "ui/WindowLayout.h"

#include <QMenu>

namespace {

// Section under which the language manager looks up this window's texts and tooltips.
constexpr const char* kSection = "Libtools";
// Stored in m_strName, which also names the profile entry that the close button writes.
constexpr const char* kWindowName = "Library toolbar";

using qn::ui::ControlKind;

// Template 235: 60 x 86 dialog units.
constexpr qn::ui::SControlLayout kControls[] = {
    { .id = qn::ui::kIdCaption, .kind = ControlKind::Caption, .rect = { 4, 3, 38, 11 }, .text = "Library" },
    { .id = CLibraryTools::kIdNew, .kind = ControlKind::Button, .rect = { 4, 16, 26, 22 } },
    { .id = CLibraryTools::kIdOpen, .kind = ControlKind::Button, .rect = { 30, 16, 26, 22 } },
    { .id = CLibraryTools::kIdSave, .kind = ControlKind::Button, .rect = { 4, 38, 26, 22 } },
    { .id = CLibraryTools::kIdSaveAs, .kind = ControlKind::Button, .rect = { 30, 38, 26, 22 } },
    { .id = CLibraryTools::kIdAdd, .kind = ControlKind::Button, .rect = { 4, 60, 26, 22 } },
    { .id = CLibraryTools::kIdDelete, .kind = ControlKind::Button, .rect = { 30, 60, 26, 22 } },
    { .id = qn::ui::kIdCloseButton,
        .kind = ControlKind::Button,
        .rect = { 44, 3, 12, 11 },
        .icon = qn::ui::kIconCaptionClose },
};
// Six 26 x 22 buttons in two columns of three rows, plus a caption and a close box along the top;
// the constructor converts it to pixels for this widget.
constexpr qn::ui::SWindowLayout kLayout { qn::ui::LayoutUnits::DialogUnits, { 60, 86 }, kControls };

// Only called with the six command ids; any other id falls to the delete glyph.
QIcon ButtonIcon(int id)
{
    switch (id) {
    case CLibraryTools::kIdNew:
        return LibraryGlyph(ELibraryGlyph::New);
    case CLibraryTools::kIdOpen:
        return LibraryGlyph(ELibraryGlyph::Open);
    case CLibraryTools::kIdSave:
        return LibraryGlyph(ELibraryGlyph::Save);
    case CLibraryTools::kIdSaveAs:
        return LibraryGlyph(ELibraryGlyph::SaveAs);
    case CLibraryTools::kIdAdd:
        return LibraryGlyph(ELibraryGlyph::AddIcon);
    default:
        return LibraryGlyph(ELibraryGlyph::DeleteIcon);
    }
}

} // namespace

CLibraryTools::CLibraryTools(CLibrarySession& session, QWidget* parent)
    : CToolDlg(parent)
    , m_session(session)
{
    m_strName = kWindowName;
    setWindowTitle(QStringLiteral("Library"));
    resize(kLayout.PixelSize(this));
    qn::ui::CreateLayoutControls(this, kLayout);
    // The caption control is created with the rest of the layout and then hidden, so only the
    // buttons and the close box show.
    qn::ui::FindControl(this, qn::ui::kIdCaption)->hide();
    // Parented to the window, so Qt deletes it with the toolbar; it stays empty until
    // RefreshRecentLibraries runs.
    m_openMenu = new QMenu(this);
    for (int id : { kIdNew, kIdOpen, kIdSave, kIdSaveAs, kIdAdd, kIdDelete })
        Button(id)->SetIconHandles(ButtonIcon(id), QIcon(), 16, 16);
}

CLibraryTools::~CLibraryTools() = default;

CButtonST* CLibraryTools::Button(int id) const
{
    return qn::ui::LayoutControl<CButtonST>(this, id);
}

// The order matters: RefreshInterface fills the menu before it is attached to the Open button with
// kCmdOpenDialog as its default command, and the button states are set last from the current
// library.
bool CLibraryTools::OnInitDialog()
{
    CToolDlg::OnInitDialog();
    LoadPosition();
    RefreshInterface();
    Button(kIdOpen)->SetMenu(m_openMenu, kCmdOpenDialog, true);
    ShowLibraryState();
    return true;
}

void CLibraryTools::RefreshInterface()
{
    // Without a main window, the hover colours fall back to a default-constructed colour set.
    const SInterfaceColors colours = g_pMainDlg ? g_pMainDlg->InterfaceColors() : SInterfaceColors {};
    for (int id : { kIdNew, kIdOpen, kIdSave, kIdSaveAs, kIdAdd, kIdDelete }) {
        Button(id)->SetFaceColor(g_toolbarColor, false);
        Button(id)->SetHotFaceColor(colours.onToolbar);
    }
    Button(qn::ui::kIdCloseButton)->SetFaceColor(colours.controls, false);
    Button(qn::ui::kIdCloseButton)->SetHotFaceColor(colours.onControls);
    qn::ui::TranslateDialog(g_languageManager, kSection, this);
    qn::ui::TranslateTooltips(g_languageManager, kSection, this);
    RefreshRecentLibraries();
}

void CLibraryTools::ShowLibraryState()
{
    const CIconLibrary& library = m_session.Library();
    Button(kIdSave)->setEnabled(library.IsOpen());
    Button(kIdSaveAs)->setEnabled(library.IsOpen());
    Button(kIdAdd)->setEnabled(library.IsOpen() && library.IsIcl());
    // Adding and deleting need an .icl library, and Delete also needs at least two icons, so it
    // stays off while the library holds a single icon.
    Button(kIdDelete)->setEnabled(library.IsOpen() && library.IsIcl() && library.IconCount() >= 2);
}

void CLibraryTools::RefreshRecentLibraries()
{
    // The menu is rebuilt from scratch each time: the open item first, then a separator, then one
    // entry per history path in history order.
    m_openMenu->clear();
    QAction* open = m_openMenu->addAction(
        qn::ui::ToQt(g_languageManager.GetText(kSection, "open", "Open library ...")));
    qn::ui::SetCommandId(open, static_cast<int>(kCmdOpenDialog));
    m_openMenu->setDefaultAction(open);
    m_openMenu->addSeparator();
    const CHistoryList& history = m_session.History();
    for (int i = 0; i < history.GetCount(); ++i) {
        const std::string path = history.GetAt(i);
        QAction* item = m_openMenu->addAction(RecentFileIcon(path), qn::ui::ToQt(ShortenPath(path)));
        // Recent entry i answers with kFirstRecent + i; for example, the third path answers with
        // 258, which OnOpenLibrary maps back to index 2.
        qn::ui::SetCommandId(item, static_cast<int>(kFirstRecent) + i);
    }
    if (history.GetCount() == 0) {
        QAction* none = m_openMenu->addAction(
            qn::ui::ToQt(g_languageManager.GetText(kSection, "no_libs", "-- no libraries --")));
        // With an empty history, a disabled placeholder with command 0 stands in for the list.
        qn::ui::SetCommandId(none, 0);
        none->setEnabled(false);
    }
}

void CLibraryTools::OnOpenLibrary()
{
    // The command of the menu item last chosen on the Open button.
    const unsigned chosen = Button(kIdOpen)->m_nMenuResult;
    // Both the open item and command 0 become -1 for the session; any other command becomes a
    // history index, so 257 becomes 1.
    m_session.OnOpenLibrary(
        chosen == kCmdOpenDialog || chosen == 0 ? -1 : static_cast<int>(chosen - kFirstRecent));
}

void CLibraryTools::OnCommand(int id)
{
    // Each handled command falls through to ShowLibraryState below, since it may open, close or
    // change the library; unknown ids go to the base class and return before that.
    switch (id) {
    case kIdNew:
        m_session.OnNewLibrary();
        break;
    case kIdOpen:
        OnOpenLibrary();
        break;
    case kIdSave:
        m_session.OnSaveLibrary();
        break;
    case kIdSaveAs:
        m_session.OnSaveLibraryAs();
        break;
    case kIdAdd:
        m_session.AddIcon();
        break;
    case kIdDelete:
        m_session.DeleteSelectedIcon(m_session.SelectedImage());
        break;
    case qn::ui::kIdCloseButton:
        hide();
        // Records in the profile, under the window's name, that the toolbar was closed.
        WriteProfileInt(m_strName, "Show", 0);
        break;
    default:
        CToolDlg::OnCommand(id);
        return;
    }
    ShowLibraryState();
}
