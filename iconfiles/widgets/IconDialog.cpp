#include "iconfiles/widgets/IconDialog.h"

#include "iconfiles/widgets/IconsListCtrlWidget.h"
#include "platform/AppProfile.h"
#include "support/HistoryList.h"
#include "support/LanguageManager.h"
#include "ui/ButtonST.h"
#include "ui/ChoiceWindowBtn.h"
#include "ui/ControlId.h"
#include "ui/ControlIds.h"
#include "ui/IconResources.h"
#include "ui/ListCtrlEx.h"
#include "ui/MainWindowPort.h"
#include "ui/PostToOwner.h"
#include "ui/ShellTreeCtrl.h"
#include "ui/SplitterCtrl.h"
#include "ui/ToolDlg.h"
#include "ui/Translate.h"
#include "ui/UiText.h"
#include "ui/WindowLayout.h"

#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>

namespace {

using qn::ui::ControlKind;
using C = CIconDialog;

constexpr const char* kTextSection = "Search";
constexpr unsigned kIconToggleOn = 188;
constexpr unsigned kIconToggleOff = 189;
constexpr unsigned kIconHelp = 333;
constexpr int kFolderCommandBase = 10;
constexpr size_t kMenuPathLength = 80;
constexpr int kSummaryRows = 3;

// Template: 393 x 273 dialog units, resizable.
constexpr qn::ui::SControlLayout kControls[] = {
    { .id = C::kIdSubfolders, .kind = ControlKind::Button, .rect = { 7, 4, 68, 14 }, .text = "Subfolders" },
    { .id = C::kIdScan,
        .kind = ControlKind::Button,
        .rect = { 77, 4, 52, 14 },
        .bottomRight = { 20, 0 },
        .text = "Scan folder" },
    { .id = C::kIdFoldersHistory,
        .kind = ControlKind::Button,
        .rect = { 7, 20, 122, 14 },
        .bottomRight = { 20, 0 },
        .text = "Folders history" },
    { .id = C::kIdTree, .rect = { 7, 37, 122, 150 }, .bottomRight = { 20, 0 } },
    { .id = C::kIdSplitter, .rect = { 7, 187, 122, 6 }, .bottomRight = { 20, 0 } },
    { .id = C::kIdFileList, .rect = { 7, 193, 122, 51 }, .bottomRight = { 20, 100 } },
    { .id = C::kIdMasks, .rect = { 136, 5, 84, 12 }, .topLeft = { 20, 0 }, .bottomRight = { 55, 0 } },
    { .id = C::kIdType, .rect = { 224, 5, 53, 12 }, .topLeft = { 55, 0 }, .bottomRight = { 70, 0 } },
    { .id = C::kIdSize,
        .rect = { 280, 4, 51, 14 },
        .topLeft = { 70, 0 },
        .bottomRight = { 85, 0 },
        .text = "Size" },
    { .id = C::kIdColors,
        .rect = { 334, 4, 52, 14 },
        .topLeft = { 85, 0 },
        .bottomRight = { 100, 0 },
        .text = "Colors" },
    { .id = C::kIdSeparator, .rect = { 136, 22, 251, 1 }, .topLeft = { 20, 0 }, .bottomRight = { 100, 0 } },
    { .id = C::kIdFileNames,
        .kind = ControlKind::Button,
        .rect = { 136, 27, 81, 14 },
        .topLeft = { 20, 0 },
        .bottomRight = { 20, 0 },
        .text = "Filenames" },
    { .id = C::kIdFormats,
        .kind = ControlKind::Button,
        .rect = { 220, 27, 81, 14 },
        .topLeft = { 20, 0 },
        .bottomRight = { 20, 0 },
        .text = "Formats" },
    { .id = C::kIdImagesFilter,
        .rect = { 304, 27, 82, 14 },
        .topLeft = { 20, 0 },
        .bottomRight = { 100, 0 },
        .text = "Images filter" },
    { .id = C::kIdGrid, .rect = { 136, 44, 250, 168 }, .topLeft = { 20, 0 }, .bottomRight = { 100, 100 } },
    { .id = C::kIdInfoLabel,
        .kind = ControlKind::Static,
        .rect = { 137, 219, 33, 8 },
        .topLeft = { 20, 100 },
        .bottomRight = { 20, 100 },
        .text = "Info" },
    { .id = C::kIdInfo, .rect = { 172, 217, 113, 12 }, .topLeft = { 20, 100 }, .bottomRight = { 20, 100 } },
    { .id = C::kIdNameLabel,
        .kind = ControlKind::Static,
        .rect = { 295, 219, 33, 8 },
        .topLeft = { 20, 100 },
        .bottomRight = { 20, 100 },
        .text = "Name" },
    { .id = C::kIdName, .rect = { 330, 217, 56, 12 }, .topLeft = { 20, 100 }, .bottomRight = { 100, 100 } },
    { .id = C::kIdPathLabel,
        .kind = ControlKind::Static,
        .rect = { 137, 234, 33, 8 },
        .topLeft = { 20, 100 },
        .bottomRight = { 20, 100 },
        .text = "Path" },
    { .id = C::kIdPath, .rect = { 172, 232, 214, 12 }, .topLeft = { 20, 100 }, .bottomRight = { 100, 100 } },
    { .id = C::kIdBottomLine,
        .rect = { 7, 249, 380, 1 },
        .topLeft = { 0, 100 },
        .bottomRight = { 100, 100 } },
    { .id = C::kIdStatus,
        .kind = ControlKind::Static,
        .rect = { 7, 257, 8, 8 },
        .topLeft = { 0, 100 },
        .bottomRight = { 80, 100 } },
    { .id = C::kIdOpenActionLabel,
        .kind = ControlKind::Static,
        .rect = { 18, 257, 58, 8 },
        .topLeft = { 90, 100 },
        .bottomRight = { 90, 100 },
        .text = "Open action" },
    { .id = C::kIdOpenAction,
        .rect = { 82, 255, 117, 12 },
        .topLeft = { 90, 100 },
        .bottomRight = { 100, 100 } },
    { .id = qn::ui::kIdHelpCommand,
        .kind = ControlKind::Button,
        .rect = { 203, 254, 58, 14 },
        .topLeft = { 100, 100 },
        .bottomRight = { 100, 100 },
        .icon = kIconHelp,
        .text = "Help" },
    { .id = qn::ui::kIdOk,
        .kind = ControlKind::Button,
        .rect = { 265, 254, 58, 14 },
        .topLeft = { 100, 100 },
        .bottomRight = { 100, 100 },
        .icon = qn::ui::kIconButtonOk,
        .text = "OK" },
    { .id = qn::ui::kIdCancel,
        .kind = ControlKind::Button,
        .rect = { 327, 254, 58, 14 },
        .topLeft = { 100, 100 },
        .bottomRight = { 100, 100 },
        .icon = qn::ui::kIconButtonCancel,
        .text = "Cancel" },
};
constexpr qn::ui::SWindowLayout kLayout { qn::ui::LayoutUnits::DialogUnits, { 393, 273 }, kControls };

const char* const kMaskList[] = {
    "*.*",
    "*.ico,*.icl",
    "*.ico,*.png,*.gif",
    "*.cur,*.ani",
    "*.exe,*.dll,*.mun,*.ocx,*.vbx,*.drv,*.cpl",
    "*.png,*.gif,*.jpg,*.tif,*.webp,*.bmp",
    "*.ico,*.icl,*.exe,*.dll,*.mun,*.ocx,*.vbx,*.drv,*.cpl,*.cur,*.ani,*.png,*.gif,*.jpg,*.tif,*.webp,*.bmp",
};
const char* const kTypeList[] = { "icons", "cursors", "images", "icons & cursors", "icons & images", "all" };
constexpr uint32_t kTypeBits[] = { 0x1, 0x2, 0x2000, 0x3, 0x2001, 0x2003 };
const char* const kOpenActions[]
    = { "open icon", "add icon", "open only selected format", "add only selected format" };

struct SChoiceDef
{
    const char* key; // null: not translated
    const char* text;
    uint32_t bit;
};
constexpr SChoiceDef kSizeChoices[] = {
    { "all_formats", "all formats", kSearchAllSizes },
    { nullptr, "16x16", kSearchSize16 },
    { nullptr, "24x24", kSearchSize24 },
    { nullptr, "32x32", kSearchSize32 },
};
constexpr SChoiceDef kColorChoices[] = {
    { "1_bit", "2 colors", kSearchDepth1 },
    { "4_bits", "16 colors", kSearchDepth4 },
    { "8_bits", "256 colors", kSearchDepth8 },
    { "24_bits", "True-color", kSearchDepth24 },
    { "32_bits", "32 bits color", kSearchDepth32 },
};

int TypeSelection(uint32_t bits)
{
    if (bits & kSearchIcons) {
        if ((bits & kSearchCursors) && (bits & kSearchImages))
            return 5;
        if (bits & kSearchCursors)
            return 3;
        if (bits & kSearchImages)
            return 4;
        return 0;
    }
    return (bits & kSearchCursors) ? 1 : 2;
}

QFrame* Line(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLineEdit* ReadOnlyEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    return edit;
}

std::string ShortMenuPath(const std::string& path)
{
    return path.size() > kMenuPathLength ? "..." + path.substr(path.size() - kMenuPathLength) : path;
}

} // namespace

CIconDialog::CIconDialog(QWidget* parent, CHistoryList* folders, bool tryOpen)
    : CResizableDialog(parent)
    , m_pFolderHistory(folders)
    , m_bTryOpenMode(tryOpen)
    , m_worker(qn::ui::PostTo(this))
{
    setWindowTitle("Search object");
    resize(kLayout.PixelSize());
    qn::ui::CreateLayoutControls(this, kLayout, [this](const qn::ui::SControlLayout& row) -> QWidget* {
        switch (row.id) {
        case kIdTree:
            return new CMFCShellTreeCtrlEx(this);
        case kIdSplitter:
            return new CSplitterCtrl(this);
        case kIdFileList:
            return new CListCtrlEx(this);
        case kIdMasks: {
            auto* combo = new QComboBox(this);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            return combo;
        }
        case kIdType:
        case kIdOpenAction:
            return new QComboBox(this);
        case kIdSize:
        case kIdColors:
        case kIdImagesFilter:
            return new CChoiceWindowBtn(this);
        case kIdSeparator:
        case kIdBottomLine:
            return Line(this);
        case kIdGrid:
            return new CIconsListCtrlWidget(this);
        default:
            return ReadOnlyEdit(this);
        }
    });
    using qn::ui::LayoutControl;
    m_btnSubfolders = LayoutControl<CButtonST>(this, kIdSubfolders);
    m_btnScan = LayoutControl<CButtonST>(this, kIdScan);
    m_btnHistory = LayoutControl<CButtonST>(this, kIdFoldersHistory);
    m_tree = LayoutControl<CMFCShellTreeCtrlEx>(this, kIdTree);
    m_splitter = LayoutControl<CSplitterCtrl>(this, kIdSplitter);
    m_fileList = LayoutControl<CListCtrlEx>(this, kIdFileList);
    m_masks = LayoutControl<QComboBox>(this, kIdMasks);
    m_type = LayoutControl<QComboBox>(this, kIdType);
    m_sizes = LayoutControl<CChoiceWindowBtn>(this, kIdSize);
    m_colors = LayoutControl<CChoiceWindowBtn>(this, kIdColors);
    m_btnFileNames = LayoutControl<CButtonST>(this, kIdFileNames);
    m_btnFormats = LayoutControl<CButtonST>(this, kIdFormats);
    m_imagesFilter = LayoutControl<CChoiceWindowBtn>(this, kIdImagesFilter);
    m_grid = LayoutControl<CIconsListCtrlWidget>(this, kIdGrid);
    m_info = LayoutControl<QLineEdit>(this, kIdInfo);
    m_name = LayoutControl<QLineEdit>(this, kIdName);
    m_path = LayoutControl<QLineEdit>(this, kIdPath);
    m_status = LayoutControl<QLabel>(this, kIdStatus);
    m_openAction = LayoutControl<QComboBox>(this, kIdOpenAction);
    for (const char* masks : kMaskList)
        m_masks->addItem(masks);
    for (const char* type : kTypeList)
        m_type->addItem(type);
    for (const char* action : kOpenActions)
        m_openAction->addItem(action);
    m_status->setTextFormat(Qt::PlainText);
    m_sizes->SetMarkButtons(false, "", "", "");

    m_refreshTimer.setInterval(kRefreshMs);
    m_statusTimer.setInterval(kStatusMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { OnTimer(kTimerRefresh); });
    connect(&m_statusTimer, &QTimer::timeout, this, [this] { OnTimer(kTimerStatus); });
    connect(m_grid, &CIconsListCtrlWidget::CurrentChanged, this, &CIconDialog::OnGridClicked);
    connect(m_grid, &CIconsListCtrlWidget::DoubleClicked, this, &CIconDialog::OnGridDoubleClicked);
    connect(m_tree, &CMFCShellTreeCtrlEx::FolderSelected, this,
        [this](const QString& path) { OnFolderSelected(qn::ui::FromQt(path)); });
    connect(m_fileList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            OnFileListItemChanged(m_fileList->indexOfTopLevelItem(item));
    });
    connect(m_masks->lineEdit(), &QLineEdit::returnPressed, this, [this] { StartScan(""); });
}

CIconDialog::~CIconDialog()
{
    m_worker.Stop();
}

std::string CIconDialog::Text(const char* key, const char* english) const
{
    return g_languageManager.GetText(kTextSection, key, english);
}

bool CIconDialog::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    m_fileList->InsertColumn(0, "File", 160);
    m_fileList->InsertColumn(1, "Cnt", 50);
    m_fileList->InsertColumn(2, "Path", 700);
    m_fileList->setAllColumnsShowFocus(true);
    m_fileList->SetToolTipCallback([this](int row, int column) {
        return column == 1 ? std::string() : m_fileList->GetItemText(row, column);
    });
    qn::ui::TranslateDialog(g_languageManager, kTextSection, this);

    m_nOpenAction = GetProfileInt(kSection, "Open action", 0);
    SetToggle(m_btnSubfolders, GetProfileInt(kSection, "Subfolders", 1) != 0);
    // Set to the opposite and flipped once, so that the marks and the grid's options agree.
    SetToggle(m_btnFileNames, GetProfileInt(kSection, "Show filenames", 0) == 0);
    SetToggle(m_btnFormats, GetProfileInt(kSection, "Show formats", 0) == 0);
    OnShowFileNames();
    OnShowFormats();
    m_grid->RemoveAll();

    if (m_strWorkingFolder.empty())
        m_strWorkingFolder = qn::ui::FromQt(QDir::currentPath());
    if (m_strWorkingFolder.back() != '/')
        m_strWorkingFolder += '/';
    m_strStartRoot = m_strWorkingFolder;
    m_strRoot = m_strWorkingFolder;

    for (const SChoiceDef& c : kSizeChoices)
        m_sizes->AddChoice(c.key ? Text(c.key, c.text) : c.text, false);
    for (const SChoiceDef& c : kColorChoices)
        m_colors->AddChoice(Text(c.key, c.text), false);
    m_strMasks = GetProfileString(kSection, "Masks", kDefaultMasks);
    m_nQueryMask
        = static_cast<uint32_t>(GetProfileInt(kSection, "Query mask", static_cast<int>(kSearchEverything)));
    LoadControls();

    BuildFoldersMenu();
    for (CButtonST* b : findChildren<CButtonST*>())
        b->SetDefaultFaceColors(false);
    m_imagesFilter->SetMarkButtons(true, g_languageManager.LookupText("Msg", "markall", ""),
        g_languageManager.LookupText("Msg", "unmarkall", ""),
        g_languageManager.LookupText("Msg", "invert", ""));
    m_imagesFilter->setEnabled(false);

    qn::ui::AnchorLayoutControls(*this, kLayout);
    m_splitter->AddPane(m_tree, CSplitterCtrl::kPaneAbove);
    m_splitter->AddPane(m_fileList, CSplitterCtrl::kPaneBelow);

    if (m_bTryOpenMode) {
        m_openAction->clear();
        m_openAction->addItem(qn::ui::ToQt(Text("try_open", "try to open icon")));
        m_openAction->addItem(
            qn::ui::ToQt(Text("try_open_only_selected", "try to open only selected format")));
        m_nOpenAction = 0;
    }
    m_openAction->setCurrentIndex(std::clamp(m_nOpenAction, 0, m_openAction->count() - 1));

    EnablePlacementSave(kSection, "Windows position", true);
    m_splitter->EnablePositionSave(kSection, "Tree horz splitter pos");
    m_fileList->SetColumnWidthsKey(kSection, "Files column widths");

    m_tree->SelectPath(m_strRoot);
    m_firstSelection = false;
    if (!m_strChosenPath.empty()) {
        const std::filesystem::path chosen(m_strChosenPath);
        m_strWorkingFolder = m_strRoot = chosen.parent_path().string() + "/";
        StartScan(chosen.filename().string());
    } else {
        StartScan("");
    }
    raise();
    return true;
}

void CIconDialog::SetToggle(CButtonST* button, bool on)
{
    button->SetCheck(on);
    button->SetIcon(on ? kIconToggleOn : kIconToggleOff);
}

void CIconDialog::OnShowFileNames()
{
    SetToggle(m_btnFileNames, !m_btnFileNames->GetCheck());
    m_btnFileNames->GetCheck() ? m_grid->SetOptions(CIconsListCtrl::kShowFileNames, 0)
                               : m_grid->SetOptions(0, CIconsListCtrl::kShowFileNames);
    m_grid->viewport()->update();
}

void CIconDialog::OnShowFormats()
{
    SetToggle(m_btnFormats, !m_btnFormats->GetCheck());
    m_btnFormats->GetCheck() ? m_grid->SetOptions(CIconsListCtrl::kShowFormats, 0)
                             : m_grid->SetOptions(0, CIconsListCtrl::kShowFormats);
    m_grid->viewport()->update();
}

void CIconDialog::LoadControls()
{
    const QString masks = qn::ui::ToQt(m_strMasks);
    int found = -1;
    for (int i = 0; i < m_masks->count() && found < 0; ++i)
        if (m_masks->itemText(i).startsWith(masks, Qt::CaseInsensitive))
            found = i;
    if (found >= 0)
        m_masks->setCurrentIndex(found);
    else
        m_masks->setEditText(masks);
    if (m_type->count() >= 6)
        m_type->setCurrentIndex(TypeSelection(m_nQueryMask));
    if (m_sizes->GetChoiceCount() > 0) {
        for (int i = 0; i < 4; ++i)
            m_sizes->SetChoiceCheck(i, (m_nQueryMask & kSizeChoices[i].bit) != 0);
        for (int i = 0; i < 5; ++i)
            m_colors->SetChoiceCheck(i, (m_nQueryMask & kColorChoices[i].bit) != 0);
    }
    m_openAction->setCurrentIndex(std::clamp(m_nOpenAction, 0, m_openAction->count() - 1));
}

void CIconDialog::ReadControls()
{
    m_strMasks = qn::ui::FromQt(m_masks->currentText());
    const int type = m_type->currentIndex();
    if (type >= 0 && type < 6)
        m_nQueryMask = kTypeBits[type];
    for (int i = 0; i < 4; ++i)
        if (m_sizes->GetChoiceCheck(i))
            m_nQueryMask |= kSizeChoices[i].bit;
    for (int i = 0; i < 5; ++i)
        if (m_colors->GetChoiceCheck(i))
            m_nQueryMask |= kColorChoices[i].bit;
    m_nOpenAction = std::max(0, m_openAction->currentIndex());
}

void CIconDialog::OnCommand(int id)
{
    switch (id) {
    case kIdScan:
        if (IsScanning())
            StopScan();
        else
            StartScan("");
        break;
    case kIdSubfolders:
        SetToggle(m_btnSubfolders, !m_btnSubfolders->GetCheck());
        break;
    case kIdFileNames:
        OnShowFileNames();
        break;
    case kIdFormats:
        OnShowFormats();
        break;
    case kIdFoldersHistory:
        OnFoldersHistory();
        break;
    case kIdSplitter:
        ReanchorAllControls();
        SetMinSizeExtra(SIZE { 0, m_splitter->Offset() });
        break;
    case kIdImagesFilter:
        OnImagesFilter();
        break;
    case qn::ui::kIdHelpCommand:
        if (auto* main = dynamic_cast<CToolDlg*>(g_pMainDlg ? g_pMainDlg->MainWindow() : nullptr))
            main->ShowHelp("searchicon.html");
        break;
    default:
        CResizableDialog::OnCommand(id);
        break;
    }
}

void CIconDialog::StartScan(const std::string& fileMask)
{
    if (IsScanning()) {
        m_refreshTimer.stop();
        StopScan();
    }
    ReadControls();
    PrepareScan();
    SIconSearchQuery query;
    query.root = m_strRoot;
    query.masks = fileMask.empty() ? m_strMasks : fileMask;
    query.subfolders = m_btnSubfolders->GetCheck();
    query.queryMask = m_nQueryMask;
    query.windowColor = CIconsListCtrlWidget::kWindowColor;
    m_btnScan->setText(qn::ui::ToQt(Text("1007_2", "Stop scanning")));
    m_workerEnded = false;
    m_worker.Start(
        [query](std::stop_token stop, const auto& report) { RunIconSearchInBatches(query, stop, report); },
        [this](std::shared_ptr<SIconSearchBatch> batch) { TakeBatch(std::move(batch)); },
        [this] { m_workerEnded = true; });
}

void CIconDialog::StopScan()
{
    if (!m_worker.IsRunning())
        return;
    m_btnScan->setEnabled(false);
    m_worker.Stop();
    m_btnScan->setEnabled(true);
}

void CIconDialog::PrepareScan()
{
    if (m_destroyed)
        return;
    m_strWorkingFolder = m_strRoot;
    m_strLastFile.clear();
    ClearResults();
    m_refreshTimer.start();
    m_statusTimer.start();
}

void CIconDialog::TakeBatch(std::shared_ptr<SIconSearchBatch> batch)
{
    for (auto& info : batch->results)
        m_results.Append(std::move(info));
    if (!batch->folder.empty()) {
        m_pendingFolder = batch->folder;
        m_folderChanged = true;
    }
}

void CIconDialog::ClearResults()
{
    m_grid->RemoveAll();
    m_results.Clear(m_strRoot);
    m_info->clear();
    m_name->clear();
    m_path->clear();
    m_strChosenPath.clear();
    m_nChosenKey = 0;
    m_pChosenItem = nullptr;
    m_fileList->DeleteAllItems();
    const char* keys[] = { "all_files", "all_objects", "all_images" };
    const char* texts[] = { "[All files]", "[All objects]", "[All images]" };
    for (int row = 0; row < kSummaryRows; ++row) {
        m_fileList->InsertItem(row, Text(keys[row], texts[row]));
        m_fileList->SetItemData(row, -1);
    }
    m_formatKeys.clear();
    m_imagesFilter->setEnabled(false);
}

void CIconDialog::OnTimer(int id)
{
    if (id == kTimerStatus) {
        if (!m_folderChanged)
            return;
        m_folderChanged = false;
        std::string text = m_pendingFolder;
        if (!text.empty() && text.back() == '/')
            text.pop_back();
        m_status->setText(qn::ui::ToQt(text));
        return;
    }
    if (id != kTimerRefresh)
        return;
    const bool ended = m_workerEnded;
    const int before = m_grid->GetItemCount();
    while (static_cast<size_t>(m_grid->GetItemCount()) < m_results.Count())
        AddResultToViews(m_results.At(static_cast<size_t>(m_grid->GetItemCount())));
    if (m_grid->GetItemCount() != before) {
        m_grid->UpdateLayout();
        m_grid->viewport()->update();
        m_fileList->SetItemText(0, 1, std::to_string(m_fileList->GetItemCount() - kSummaryRows));
        m_fileList->SetItemText(1, 1, std::to_string(m_results.ObjectTotal()));
        m_fileList->SetItemText(2, 1, std::to_string(m_grid->GetItemCount()));
    }
    if (ended) {
        m_refreshTimer.stop();
        OnScanFinished();
    }
}

void CIconDialog::AddResultToViews(CIconInfo* result)
{
    if (m_results.NoteShown(*result)) {
        const CIconSearchResults::SFileRow& row = m_results.Rows().back();
        const int at = m_fileList->InsertItem(m_fileList->GetItemCount(), row.file);
        m_fileList->SetItemText(at, 1, std::to_string(row.count));
        m_fileList->SetItemText(at, 2, row.path);
        m_fileList->SetItemData(at, at);
        m_strLastFile = result->m_strFolder + result->m_strFileName;
    }
    m_grid->AddItem(result, false, false);
}

void CIconDialog::OnScanFinished()
{
    if (m_destroyed)
        return;
    m_statusTimer.stop();
    m_btnScan->setText(qn::ui::ToQt(g_languageManager.LookupTextById(kTextSection, kIdScan, "Scan folder")));
    BuildImagesFilter();
    m_imagesFilter->setEnabled(m_grid->GetItemCount() > 0);
    m_status->clear();
}

void CIconDialog::BuildImagesFilter()
{
    m_imagesFilter->RemoveAllChoices();
    m_formatKeys = CIconSearchResults::CollectFormatKeys(m_grid->Items());
    for (uint32_t key : m_formatKeys)
        m_imagesFilter->AddChoice(FormatChoiceText(key, g_languageManager), true);
}

void CIconDialog::OnImagesFilter()
{
    if (!m_imagesFilter->isEnabled() || !m_imagesFilter->Changed())
        return;
    m_grid->RemoveAll();
    m_grid->setUpdatesEnabled(false);
    for (size_t i = 0; i < m_results.Count(); ++i) {
        CIconInfo* result = m_results.At(i);
        if (!m_formatKeys.empty()) {
            // A format past the table has no choice and stays shown.
            auto it = std::find(m_formatKeys.begin(), m_formatKeys.end(), FormatKey(*result));
            if (it != m_formatKeys.end()
                && !m_imagesFilter->GetChoiceCheck(static_cast<int>(it - m_formatKeys.begin())))
                continue;
        }
        m_grid->AddItem(result, false, false);
    }
    m_grid->RecalcLayout();
    m_grid->SetCurSel(0);
    OnGridClicked();
    m_grid->setUpdatesEnabled(true);
    m_grid->viewport()->update();
}

void CIconDialog::OnGridClicked()
{
    const int cur = m_grid->GetCurSel();
    if (m_grid->GetItemCount() == 0 || cur < 0)
        return;
    CIconInfo* item = m_grid->Items()[static_cast<size_t>(cur)];
    if (item->m_nWidth == 0 || item->m_nHeight == 0)
        return;
    m_info->setText(qn::ui::ToQt(IconInfoText(*item)));
    m_strChosenPath = item->m_strFolder + item->m_strFileName;
    m_nChosenKey = ObjectKey(*item);
    m_pChosenItem = item;
    m_name->setText(qn::ui::ToQt(item->m_strFileName));
    m_path->setText(qn::ui::ToQt(item->m_strFolder));
    for (int row = kSummaryRows; row < m_fileList->GetItemCount(); ++row)
        if (m_strRoot + m_fileList->GetItemText(row, 2) + m_fileList->GetItemText(row, 0)
            == m_strChosenPath) {
            m_fileList->EnsureVisible(row);
            break;
        }
}

void CIconDialog::OnGridDoubleClicked()
{
    if (m_grid->GetCurSel() >= 0)
        OnOK();
}

void CIconDialog::OnFileListItemChanged(int row)
{
    if (row < kSummaryRows)
        return;
    const std::string path = m_strRoot + m_fileList->GetItemText(row, 2) + m_fileList->GetItemText(row, 0);
    const auto& items = m_grid->Items();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->m_strFolder + items[i]->m_strFileName == path) {
            m_grid->SetCurSel(static_cast<int>(i));
            break;
        }
    OnGridClicked();
    m_grid->setFocus();
}

void CIconDialog::OnFolderSelected(const std::string& path)
{
    if (path.empty())
        return;
    m_strRoot = path.back() == '/' ? path : path + '/';
    if (!(m_firstSelection && m_strWorkingFolder == m_strRoot))
        StartScan("");
    m_firstSelection = false;
}

void CIconDialog::BuildFoldersMenu()
{
    m_foldersMenu = std::make_unique<QMenu>();
    const int count = m_pFolderHistory ? m_pFolderHistory->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        QAction* action = m_foldersMenu->addAction(qn::ui::ToQt(ShortMenuPath(m_pFolderHistory->GetAt(i))));
        qn::ui::SetCommandId(action, kFolderCommandBase + i);
    }
    if (count == 0) {
        QAction* none = m_foldersMenu->addAction(qn::ui::ToQt(Text("no_folders", "-- no folders --")));
        none->setEnabled(false);
    }
    m_btnHistory->SetMenu(m_foldersMenu.get(), 0, false);
}

void CIconDialog::OnFoldersHistory()
{
    unsigned command = m_btnHistory->m_nMenuResult;
    m_btnHistory->m_nMenuResult = 0;
    if (command == 0)
        command = m_btnHistory->TrackMenu(m_foldersMenu.get(), this);
    if (command < kFolderCommandBase || !m_pFolderHistory)
        return;
    const std::string folder = m_pFolderHistory->GetAt(static_cast<int>(command) - kFolderCommandBase);
    if (folder.empty())
        return;
    m_pFolderHistory->Add(folder);
    BuildFoldersMenu();
    m_tree->setUpdatesEnabled(false);
    m_tree->SelectPath(folder);
    m_tree->setUpdatesEnabled(true);
}

void CIconDialog::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter in the masks field has started its scan already.
    if (enter && focusWidget() == m_masks->lineEdit())
        return;
    if (enter && focusWidget() != m_grid) {
        StartScan("");
        return;
    }
    CResizableDialog::keyPressEvent(event);
}

void CIconDialog::OnOK()
{
    if (m_grid->GetCurSel() < 0)
        return;
    ReadControls();
    accept();
}

void CIconDialog::OnCancel()
{
    m_strWorkingFolder = m_strStartRoot;
    reject();
}

void CIconDialog::done(int result)
{
    OnDestroy();
    CResizableDialog::done(result);
}

void CIconDialog::OnDestroy()
{
    if (m_destroyed)
        return;
    // The worker is stopped and joined before anything else goes; results it had handed over
    // but the views had not taken yet stay with the search and count for the choice.
    m_refreshTimer.stop();
    m_statusTimer.stop();
    m_worker.Stop();
    m_destroyed = true;
    ReadControls();
    WriteProfileInt(kSection, "Open action", m_nOpenAction);
    WriteProfileInt(kSection, "Subfolders", m_btnSubfolders->GetCheck() ? 1 : 0);
    WriteProfileInt(kSection, "Show filenames", m_btnFileNames->GetCheck() ? 1 : 0);
    WriteProfileInt(kSection, "Show formats", m_btnFormats->GetCheck() ? 1 : 0);
    WriteProfileString(kSection, "Masks", m_strMasks);
    WriteProfileInt(kSection, "Query mask", static_cast<int>(m_nQueryMask));
}

std::vector<CIconInfo*> CIconDialog::GetChosenIcons()
{
    if (m_strChosenPath.empty())
        return {};
    m_strWorkingFolder = m_pChosenItem ? m_pChosenItem->m_strFolder : m_strWorkingFolder;
    const bool selectedOnly
        = m_nOpenAction == 2 || m_nOpenAction == 3 || (m_bTryOpenMode && m_nOpenAction == 1);
    return m_results.ChosenIcons(m_pChosenItem, selectedOnly);
}

int CIconDialog::GetOpenAction() const
{
    return m_nOpenAction == 2 ? 0 : m_nOpenAction == 3 ? 1 : m_nOpenAction;
}
