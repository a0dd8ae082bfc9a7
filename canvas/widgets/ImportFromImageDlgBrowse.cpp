// The import window's browse mode: the masks, the folder tree and the file list set up, the
// scan of the chosen folder started, stopped and taken into the list, and the picture or
// executable bitmap of a picked row loaded into the area view.

#include "canvas/widgets/ImportFromImageDlgWidget.h"
#include "platform/MessageBoxCodes.h"
#include "platform/PathLength.h"
#include "support/FilePath.h"
#include "support/LanguageManager.h"
#include "support/TextFormat.h"
#include "support/TypedNumber.h"
#include "ui/BitmapView.h"
#include "ui/ButtonST.h"
#include "ui/ControlIds.h"
#include "ui/EditControls.h"
#include "ui/ListCtrlEx.h"
#include "ui/MessageDlg.h"
#include "ui/PostToOwner.h"
#include "ui/ShellTreeCtrl.h"
#include "ui/SplitterCtrl.h"
#include "ui/UiText.h"

#include <QComboBox>

using namespace qn::canvas::import_ids;

namespace {

// The masks the masks box offers.
constexpr const char* kMaskPresets[] = { "*.png,*.gif,*.bmp,*.jpg,*tif,*.webp", "*.exe,*.dll,*.mun,*.scr",
    "*.png,*.gif,*.bmp,*.jpg,*tif,*.webp,*.exe,*.dll,*.mun,*.scr", "*.vbx,*.ocx" };

// The file list's columns.
constexpr int kFileColumn = 0, kIdColumn = 1, kPathColumn = 2;

} // namespace

void CImportFromImageDlgWidget::PrepareBrowseControls()
{
    m_masks->setEditable(true);
    m_masks->setInsertPolicy(QComboBox::NoInsert);
    for (const char* masks : kMaskPresets)
        m_masks->addItem(QString::fromUtf8(masks));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSortingEnabled(false);
    m_list->InsertColumn(kFileColumn, "File", 155);
    // A resource's identifier is 16 bits: its largest shows whole.
    m_list->InsertColumn(kIdColumn, "ID", 30, "65535");
    m_list->InsertColumn(kPathColumn, "Path", 700);
    m_list->SetToolTipCallback([this](int row, int column) {
        return column == kIdColumn ? std::string() : m_list->GetItemText(row, column);
    });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this,
        [this] { OnFileSelected(m_list->GetFirstSelectedItem()); });
    m_scanTimer.setInterval(kScanTimerIntervalMs);
    connect(&m_scanTimer, &QTimer::timeout, this, [this] { OnTimer(kScanTimer); });
}

void CImportFromImageDlgWidget::SetUpBrowseMode()
{
    MakeRoomForBrowseColumn();
    ShowToggle(m_subfolders, m_core.Subfolders());
    m_masks->setCurrentText(qn::ui::ToQt(m_core.Masks()));
    m_list->SetColumnWidthsKey(kImportSection, "Files column widths");
    m_splitter->SetOrientation(CSplitterCtrl::kHorizontal);
    m_splitter->AddPane(m_tree, CSplitterCtrl::kPaneAbove);
    m_splitter->AddPane(m_list, CSplitterCtrl::kPaneBelow);
    // Restores the stored position too.
    m_splitter->EnablePositionSave(kImportSection, "Tree horz splitter pos");
    EnablePlacementSave(kImportSection, "Windows position", true);

    m_scan = std::make_unique<CImportScan>(qn::ui::PostTo(this));
    m_importFolder = m_workingFolder.empty() ? GetCurrentFolder() : m_workingFolder;
    if (m_importFolder.back() != '/')
        m_importFolder += '/';
    m_tree->SelectPath(m_importFolder);
    connect(m_tree, &CMFCShellTreeCtrlEx::FolderSelected, this, &CImportFromImageDlgWidget::OnFolderSelected);
    StartScan();
}

void CImportFromImageDlgWidget::OnFolderSelected(const std::string& folder)
{
    if (folder.empty())
        return;
    m_importFolder = folder.back() == '/' ? folder : folder + '/';
    if (m_importFolder != m_workingFolder)
        StartScan();
}

void CImportFromImageDlgWidget::StartScan()
{
    if (!m_scan)
        return;
    StopScan();
    m_core.SetMasks(qn::ui::FromQt(m_masks->currentText()));
    m_core.SetSubfolders(m_subfolders->GetCheck());
    m_workingFolder = m_importFolder;
    m_scanRoot = m_importFolder;
    m_loadedRow = -1;
    {
        const QSignalBlocker quiet(m_list);
        m_list->DeleteAllItems();
    }
    m_rowPaths.clear();
    m_passedOverTold = 0;
    m_scanButton->setText(qn::ui::ToQt(g_languageManager.GetText(kSection, "1007_2", "Stop scanning")));
    if (m_core.Subfolders())
        m_scanTimer.start();
    m_scan->Start(
        { m_scanRoot, m_core.Masks(), m_core.Subfolders() }, [this](SFoundFile file) { AddFoundFile(file); },
        [this] { OnScanFinished(); });
}

void CImportFromImageDlgWidget::StopScan()
{
    if (ScanRunning())
        m_scan->Stop();
    OnScanFinished();
}

void CImportFromImageDlgWidget::OnScanFinished()
{
    m_scanTimer.stop();
    m_scanButton->setText(qn::ui::ToQt(g_languageManager.GetTextById(kSection, kScanButton, "Scan folder")));
    // The language file words the count; without one nothing is shown.
    const std::string found = g_languageManager.GetText("Msg", "images_found", "");
    m_scanMessage->setText(qn::ui::ToQt(FormatText(found, { m_list->GetItemCount() })));
    // Folders and files passed over for their path's length are told once a scan.
    if (const size_t passedOver = m_scan ? m_scan->PassedOver() : 0; passedOver > m_passedOverTold) {
        m_passedOverTold = passedOver;
        RunMessageDlg(FormatText(g_languageManager.GetText("Msg", kLongPathsKey, kLongPathsText),
                          { static_cast<int>(passedOver) }),
            kIconInformation, qn::ui::kMessageButtonsOk, this);
    }
}

void CImportFromImageDlgWidget::OnTimer(int id)
{
    std::string folder;
    if (id != kScanTimer || !m_scan || !m_scan->TakeFolder(&folder))
        return;
    if (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    m_scanMessage->setText(qn::ui::ToQt(folder));
}

void CImportFromImageDlgWidget::AddFoundFile(const SFoundFile& file)
{
    const CFilePath path(file.path);
    const int row = m_list->GetItemCount();
    m_list->InsertItem(row, path.GetFileName());
    m_list->SetItemData(row, static_cast<long long>(m_rowPaths.size()));
    m_rowPaths.push_back(file.path);
    const std::string folder = path.GetFolder();
    m_list->SetItemText(row, kPathColumn,
        folder.compare(0, m_scanRoot.size(), m_scanRoot) == 0 ? folder.substr(m_scanRoot.size()) : folder);
    if (file.id >= 0)
        m_list->SetItemText(row, kIdColumn, std::to_string(file.id));
    // The picture the window was opened on shows as picked once the scan lists it.
    if (m_loadedRow < 0 && file.id < 0 && file.path == m_picturePath) {
        m_loadedRow = row;
        const QSignalBlocker quiet(m_list);
        m_list->setCurrentItem(m_list->topLevelItem(row));
    }
}

void CImportFromImageDlgWidget::ShowPicture(const CDib& picture, int bitDepth, const std::string& path)
{
    m_core.Area().SetImage(picture);
    m_picturePath = path;
    UpdateResult();
    ShowImageInfo(bitDepth);
}

void CImportFromImageDlgWidget::OnFileSelected(int row)
{
    if (row < 0 || row == m_loadedRow)
        return;
    ExchangeFromControls();
    m_loadedRow = row;
    const long long pathIndex = m_list->GetItemData(row);
    if (pathIndex < 0 || pathIndex >= static_cast<long long>(m_rowPaths.size()))
        return;
    const std::string full = m_rowPaths[static_cast<size_t>(pathIndex)];
    const std::string id = m_list->GetItemText(row, kIdColumn);
    IoResult why;
    if (!id.empty()) {
        CDib bitmap;
        const int bits = LoadExecutableBitmap(full, ReadTypedNumber(id), &bitmap, &why);
        if (bits == 0) {
            ClearAfterFailedPick(full);
            // A bitmap past the window's limit says which limit; the others keep their two words.
            if (why.failure == IoFailure::TooLarge)
                TellPickFailed(full, why);
            else
                RunMessageDlg(why.failure == IoFailure::CannotRead
                        ? "Loading error (can't extract from resource)"
                        : "Loading error (unknown format)",
                    kIconError, qn::ui::kMessageButtonsOk, this);
            return;
        }
        ShowPicture(bitmap, bits, full);
        return;
    }
    // Loaded straight into the view: a large picture is held once, not copied in.
    const int bits = m_core.Area().LoadFile(full, true, &why);
    if (bits == 0) {
        ClearAfterFailedPick(full);
        TellPickFailed(full, why);
        return;
    }
    m_picturePath = full;
    UpdateResult();
    ShowImageInfo(bits);
    TellPickReadInPart(full, why);
}

void CImportFromImageDlgWidget::ClearAfterFailedPick(const std::string& path)
{
    // What OK takes is what the row picked gives: nothing, rather than the picture before it.
    m_core.Area().Clear();
    UpdateResult();
    ShowPickFailed(path);
}
