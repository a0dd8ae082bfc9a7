/*
 * The plug-in installer dialog's behaviour. The constructor builds the controls from a dialog-unit
 * table and wires the list's current-row signal. OnInitDialog fills the list from
 * FindPluginFolders, keeping only folders that exist, and presets the folder field and 64-bit
 * switch. Choosing a row copies its folder and 64-bit flag into the field and switch, and Browse
 * replaces the field from a folder chooser. OnOK copies the plug-in into the field's folder, asks
 * before replacing, and on failure offers to open the program and chosen folders.
 */
#include "app/widgets/InstallPhotoshopPluginDlg.h"

#include "app/widgets/DstFolderDlg.h"
#include "platform/AppProfile.h"
#include "platform/MessageBoxCodes.h"
#include "support/LanguageManager.h"
#include "support/RegistryHelpers.h"
#include "ui/ButtonST.h"
#include "ui/ControlIds.h"
#include "ui/EditControls.h"
#include "ui/IconResources.h"
#include "ui/ListCtrlEx.h"
#include "ui/MessageDlg.h"
#include "ui/Ports.h"
#include "ui/Translate.h"
#include "ui/UiText.h"
#include "ui/WindowLayout.h"

#include <QTreeWidget>
#include <QUrl>
#include <system_error>

namespace {

// The section that the dialog's control texts and tooltips are translated from.
constexpr const char* kSection = "Install_photoshop_plugin";

using qn::ui::ControlKind;

// Template: 330 x 200 dialog units.
constexpr qn::ui::SControlLayout kControls[] = {
    { .id = qn::ui::kIdCaption,
        .kind = ControlKind::Caption,
        .rect = { 5, 5, 306, 11 },
        .text = "Install Adobe Photoshop Plug-in" },
    { .id = qn::ui::kIdHelpCommand, .kind = ControlKind::Button, .rect = { 311, 5, 13, 11 } },
    { .id = CInstallPhotoshopPluginDlg::kIdExplanation,
        .kind = ControlKind::Static,
        .rect = { 9, 22, 312, 18 },
        .text = "Quindel Tarq suggests you to install the plug-in at the locations specified below (if "
                "Photoshop or "
                "compatible application is installed on your computer) " },
    { .id = CInstallPhotoshopPluginDlg::kIdList, .kind = ControlKind::Custom, .rect = { 9, 43, 312, 90 } },
    { .id = CInstallPhotoshopPluginDlg::kIdLocationLabel,
        .kind = ControlKind::Static,
        .rect = { 9, 139, 80, 9 },
        .text = "Location" },
    { .id = CInstallPhotoshopPluginDlg::kIdFolder, .kind = ControlKind::Edit, .rect = { 9, 150, 250, 13 } },
    { .id = CInstallPhotoshopPluginDlg::kIdBrowse,
        .kind = ControlKind::Button,
        .rect = { 263, 150, 58, 13 },
        .text = "Browse ..." },
    { .id = CInstallPhotoshopPluginDlg::kId64Bit,
        .kind = ControlKind::Button,
        .rect = { 9, 177, 58, 14 },
        .text = "64-bit" },
    { .id = qn::ui::kIdOk,
        .kind = ControlKind::Button,
        .rect = { 201, 177, 58, 14 },
        .icon = qn::ui::kIconButtonOk,
        .text = "OK" },
    { .id = qn::ui::kIdCancel,
        .kind = ControlKind::Button,
        .rect = { 263, 177, 58, 14 },
        .icon = qn::ui::kIconButtonCancel,
        .text = "Cancel" },
};
// Every rectangle and the window's 330 x 200 size are in dialog units; PixelSize converts them for
// this window in the constructor.
constexpr qn::ui::SWindowLayout kLayout { qn::ui::LayoutUnits::DialogUnits, { 330, 200 }, kControls };

// Messages come from the language manager's Msg section by key, with the English text passed
// alongside.
std::string MessageText(const char* key, const char* english)
{
    return g_languageManager.GetText("Msg", key, english);
}

} // namespace

CInstallPhotoshopPluginDlg::CInstallPhotoshopPluginDlg(
    RegistryValueReader read, std::filesystem::path programFolder, SuccessMessage announce, QWidget* parent)
    : CToolDlg(parent, Qt::Dialog)
    , m_read(std::move(read))
    , m_programFolder(std::move(programFolder))
    , m_announce(std::move(announce))
{
    m_strName = "Photoshop plugin dialog";
    m_strHelpTopic = "plugin.html";
    setModal(true);
    resize(kLayout.PixelSize(this));
    // The callback returns a new list for whatever entry it is given and stores it in m_list,
    // which the connect below relies on.
    qn::ui::CreateLayoutControls(this, kLayout, [this](const qn::ui::SControlLayout&) {
        m_list = new CListCtrlEx(this);
        return m_list;
    });
    m_folder = qn::ui::LayoutControl<CEditEx>(this, kIdFolder);
    m_bits64 = qn::ui::LayoutControl<CButtonST>(this, kId64Bit);
    // A null current item maps to row -1, which OnItemChangedList ignores.
    connect(m_list, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem* item) { OnItemChangedList(item ? m_list->indexOfTopLevelItem(item) : -1); });
}

bool CInstallPhotoshopPluginDlg::OnInitDialog()
{
    CToolDlg::OnInitDialog();
    LoadPosition();
    m_list->InsertColumn(0, "Application", 170);
    m_list->InsertColumn(1, "Plug-in's folder", 500);
    qn::ui::TranslateDialog(g_languageManager, kSection, this);
    qn::ui::TranslateTooltips(g_languageManager, kSection, this);
    setWindowTitle(qn::ui::FindControl(this, qn::ui::kIdCaption)->property("text").toString());
    // A folder counts only when is_directory succeeds; the error_code overload reports failure as
    // false instead of throwing.
    const SPluginFolders found
        = FindPluginFolders(m_read, IsWow64(), [](const std::filesystem::path& folder) {
              std::error_code error;
              return std::filesystem::is_directory(folder, error);
          });
    {
        // With signals blocked, neither the inserts nor the clearing of the current item reach
        // OnItemChangedList, so the field keeps found.lastFolder, set below, rather than a row's
        // folder.
        const QSignalBlocker quiet(m_list);
        for (size_t i = 0; i < found.rows.size(); ++i) {
            const int row = m_list->InsertItem(int(i), found.rows[i].label);
            m_list->SetItemText(row, 1, found.rows[i].folder);
            // 1 marks a 64-bit view row and 0 any other; OnItemChangedList reads it back to set
            // the switch.
            m_list->SetItemData(row, found.rows[i].view64 ? 1 : 0);
        }
        // No row starts current, so even choosing the first row fires currentItemChanged.
        m_list->setCurrentItem(nullptr);
    }
    m_folder->SetText(found.lastFolder);
    // The help button and the 64-bit switch both take the profile's control colours, with 0 passed
    // as the default.
    const COLORREF face = ReadProfileColour("", "Controls color", 0);
    const COLORREF hot = ReadProfileColour("", "On controls color", 0);
    for (int id : { qn::ui::kIdHelpCommand, int(kId64Bit) }) {
        auto* button = qn::ui::LayoutControl<CButtonST>(this, id);
        button->SetFaceColor(face, false);
        button->SetHotFaceColor(hot, false);
    }
    qn::ui::LayoutControl<CButtonST>(this, qn::ui::kIdHelpCommand)
        ->SetIcon(qn::ui::kIconHelpButton, 0, 16, 16);
    // With no rows the switch starts off; otherwise it follows the first row, e.g. a first row
    // with view64 true starts it on.
    Show64Bit(!found.rows.empty() && found.rows.front().view64);
    return true;
}

void CInstallPhotoshopPluginDlg::OnCommand(int id)
{
    switch (id) {
    case kIdBrowse:
        OnBrowse();
        return;
    case kId64Bit:
        OnToggle64Bit();
        return;
    // Any id other than Browse and the switch goes to CToolDlg.
    default:
        CToolDlg::OnCommand(id);
    }
}

// The check and the icon are set together so the switch's picture matches the state that OnOK
// reads.
void CInstallPhotoshopPluginDlg::Show64Bit(bool on)
{
    m_bits64->SetCheck(on);
    m_bits64->SetIcon(on ? qn::ui::kIconSwitchOn : qn::ui::kIconSwitchOff, 0, 16, 16);
}

void CInstallPhotoshopPluginDlg::OnToggle64Bit()
{
    Show64Bit(!m_bits64->GetCheck());
}

void CInstallPhotoshopPluginDlg::OnItemChangedList(int row)
{
    if (row < 0)
        return;
    m_folder->SetText(m_list->GetItemText(row, 1));
    Show64Bit(m_list->GetItemData(row) != 0);
    m_folder->end(false);
}

void CInstallPhotoshopPluginDlg::OnBrowse()
{
    // The chooser starts at the field's folder; cancelling it leaves the field unchanged.
    CDstFolderDlg browse(this, m_folder->GetText(), "");
    if (qn::ui::GetModalRunner().RunModal(browse) != QDialog::Accepted)
        return;
    m_folder->SetText(WithFolderSeparator(browse.m_strFolder));
    m_folder->setFocus();
}

void CInstallPhotoshopPluginDlg::OnOK()
{
    // The field is passed through WithFolderSeparator again, since the user may have typed into it
    // after browsing.
    const std::string folder = WithFolderSeparator(m_folder->GetText());
    const bool bits64 = m_bits64->GetCheck();
    IoResult failure;
    // The first attempt does not replace. NoFolder and Exists are handled below, and any result
    // other than Copied ends at the error question with failure.reason.
    EPluginCopy result = InstallPlugin(m_programFolder, bits64, folder, false, &failure);
    if (result == EPluginCopy::NoFolder) {
        RunMessageDlg(MessageText("plugin_no_folder", "Choose the folder to copy the plug-in into."),
            kIconWarning, kButtonsOk, this);
        m_folder->setFocus();
        return;
    }
    if (result == EPluginCopy::Exists) {
        const std::string question
            = MessageText("plugin_replace", "The folder holds this plug-in already. Replace it?");
        if (RunMessageDlg(question, kIconQuestion, kButtonsYesNo, this) != IDYES)
            return;
        // The replacing attempt's result runs through the same checks below, so a failed
        // replacement also reaches the error question.
        result = InstallPlugin(m_programFolder, bits64, folder, true, &failure);
    }
    if (result == EPluginCopy::Copied) {
        // The announcement runs before accept, while the dialog is still open; the position is
        // saved only here and on Cancel.
        if (m_announce)
            m_announce(MessageText("plugin_ok", "Plug-in has installed successfully!"));
        SavePosition();
        accept();
        return;
    }
    // On failure the dialog stays open, so another folder can be chosen.
    const std::string question = MessageText("plugin_error", "Can't copy plug-in to selected folder!") + "\n"
        + failure.reason + "\n\n" + MessageText("open_folders", "Open folders?");
    if (RunMessageDlg(question, kIconQuestion, kButtonsYesNo, this) == IDYES)
        OpenFolders(folder);
}

// Each of the two folders is opened only when it is absolute and an existing directory; one that
// is not is skipped without a message.
void CInstallPhotoshopPluginDlg::OpenFolders(const std::string& chosen)
{
    // Folders only, through the desktop: nothing named by the settings is run.
    for (const std::filesystem::path& folder : { m_programFolder, std::filesystem::path(chosen) }) {
        std::error_code error;
        if (folder.is_absolute() && std::filesystem::is_directory(folder, error))
            qn::ui::GetUrlOpener().OpenUrl(QUrl::fromLocalFile(qn::ui::ToQt(folder.string())));
    }
}

void CInstallPhotoshopPluginDlg::OnCancel()
{
    SavePosition();
    reject();
}
