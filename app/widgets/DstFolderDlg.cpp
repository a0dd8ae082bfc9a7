/*
 * Builds the plug-in installer's folder chooser from a fixed dialog-unit layout and keeps its
 * folder box in step with the shell tree. The constructor only creates controls. OnInitDialog
 * anchors and translates them, moves the tree to a start folder derived from the given one, and
 * then connects tree picks. From then on each pick rewrites m_strFolder as the picked path
 * followed by the subfolder. OnOK reads the box back into m_strFolder, so a name typed by hand
 * wins over the last pick.
 */
#include "app/widgets/DstFolderDlg.h"

#include "app/PluginInstaller.h"
#include "app/widgets/ProgramIcons.h"
#include "support/LanguageManager.h"
#include "ui/ControlIds.h"
#include "ui/EditControls.h"
#include "ui/IconResources.h"
#include "ui/ShellTreeCtrl.h"
#include "ui/Translate.h"
#include "ui/UiText.h"
#include "ui/WindowLayout.h"

namespace {

using qn::ui::ControlKind;

// Template: 200 x 240 dialog units; the tree takes what the window gains.
constexpr qn::ui::SControlLayout kControls[] = {
    { .id = CDstFolderDlg::kIdFolder,
        .kind = ControlKind::Edit,
        .rect = { 7, 7, 186, 13 },
        .bottomRight = ANCHOR_TOP_RIGHT },
    { .id = CDstFolderDlg::kIdTree,
        .kind = ControlKind::Custom,
        .rect = { 7, 24, 186, 190 },
        .bottomRight = ANCHOR_BOTTOM_RIGHT },
    { .id = qn::ui::kIdOk,
        .kind = ControlKind::Button,
        .rect = { 73, 219, 58, 14 },
        .topLeft = ANCHOR_BOTTOM_RIGHT,
        .bottomRight = ANCHOR_BOTTOM_RIGHT,
        .icon = qn::ui::kIconButtonOk,
        .text = "OK" },
    { .id = qn::ui::kIdCancel,
        .kind = ControlKind::Button,
        .rect = { 135, 219, 58, 14 },
        .topLeft = ANCHOR_BOTTOM_RIGHT,
        .bottomRight = ANCHOR_BOTTOM_RIGHT,
        .icon = qn::ui::kIconButtonCancel,
        .text = "Cancel" },
};
// The template size that PixelSize turns into the window's first size in pixels.
constexpr qn::ui::SWindowLayout kLayout { qn::ui::LayoutUnits::DialogUnits, { 200, 240 }, kControls };

} // namespace

CDstFolderDlg::CDstFolderDlg(QWidget* parent, std::string folder, std::string subFolder)
    : CResizableDialog(parent)
    , m_strFolder(std::move(folder))
    , m_strSubFolder(std::move(subFolder))
{
    // Modal, so the caller's code waits until OK or Cancel before reading m_strFolder.
    setModal(true);
    setWindowTitle(QStringLiteral("Select destination folder"));
    setWindowIcon(qn::app::ProgramIcon());
    resize(kLayout.PixelSize(this));
    // The factory runs for the layout's Custom entries. kIdTree is the only one, so m_tree is set
    // before LayoutControl looks up the box.
    qn::ui::CreateLayoutControls(this, kLayout, [this](const qn::ui::SControlLayout&) {
        m_tree = new CMFCShellTreeCtrlEx(this);
        return m_tree;
    });
    m_folderBox = qn::ui::LayoutControl<CEditEx>(this, kIdFolder);
}

bool CDstFolderDlg::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    // Anchoring follows the base class's initialisation: the box widens with the window, the tree
    // takes the extra height, and the buttons stay at the bottom right.
    qn::ui::AnchorLayoutControls(*this, kLayout);
    qn::ui::TranslateDialog(g_languageManager, "Browse", this);
    // This selection is made before the connection below, so it cannot overwrite the box with a
    // tree path plus the subfolder.
    m_tree->SelectPath(FolderTreeStart(m_strFolder));
    // Picks from here on are the user's; the box first shows the folder as given.
    connect(m_tree, &CMFCShellTreeCtrlEx::FolderSelected, this, &CDstFolderDlg::OnSelChangedTree);
    // The box shows the folder exactly as the caller gave it, even when the tree could only start
    // near it.
    m_folderBox->SetText(m_strFolder);
    EnablePlacementSave("Select folder dialog", "Windows position", true);
    return true;
}

void CDstFolderDlg::OnSelChangedTree(const std::string& path)
{
    // A pick that yields no path leaves the box and m_strFolder as they were.
    if (path.empty())
        return;
    // The subfolder is added to every pick. With subFolder empty, the box shows the picked folder
    // as WithFolderSeparator returns it.
    m_strFolder = WithFolderSeparator(path) + m_strSubFolder;
    m_folderBox->SetText(m_strFolder);
}

void CDstFolderDlg::OnOK()
{
    // Whatever the box holds becomes the answer, whether picked or edited, and it is not checked
    // here.
    m_strFolder = m_folderBox->GetText();
    accept();
}
