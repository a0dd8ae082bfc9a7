/*
 * Runs the modal search window: it sets it up, saves and restores its settings, handles its
 * commands and keeps the thumbnail grid and the file list selecting the same file. The constructor
 * makes the controls and connects the timers and signals. OnInitDialog then restores the saved
 * settings, fills the choice buttons, anchors the layout, selects the root in the tree and starts
 * the first scan. ReadControls and LoadControls move values between the controls and m_strMasks,
 * m_nQueryMask and m_nOpenAction, which the scan and the saved settings use. done() runs OnDestroy
 * once, stopping the worker before anything is saved, and after OK the caller reads GetChosenIcons
 * and GetOpenAction.
 */
#include "iconfiles/widgets/IconDialog.h"

#include "iconfiles/IconSearchFilters.h"
#include "iconfiles/widgets/IconsListCtrlWidget.h"
#include "platform/AppProfile.h"
#include "support/FilePath.h"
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
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <limits>

namespace {

// Folder history entries get menu command ids from this base upward, and OnFoldersHistory treats
// anything below it as no pick; for example the third entry has id 12 and maps back to GetAt(2).
constexpr int kFolderCommandBase = 10;

// Checks choice i of the button when choices[i].bit is set in the mask, so the array's order must
// be the order in which LoadChoices added the button's choices.
template <size_t N>
void SetChecks(CChoiceWindowBtn& button, const SSearchChoice (&choices)[N], uint32_t queryMask)
{
    for (size_t i = 0; i < N; ++i)
        button.SetChoiceCheck(static_cast<int>(i), (queryMask & choices[i].bit) != 0);
}

// Reads the first count checks in choice order, giving a vector aligned with the same choice
// arrays for SearchQueryMask.
std::vector<bool> Checks(const CChoiceWindowBtn& button, size_t count)
{
    std::vector<bool> checked;
    for (size_t i = 0; i < count; ++i)
        checked.push_back(button.GetChoiceCheck(static_cast<int>(i)));
    return checked;
}

} // namespace

CIconDialog::CIconDialog(QWidget* parent, CHistoryList* folders, bool tryOpen)
    : CResizableDialog(parent)
    , m_pFolderHistory(folders)
    , m_bTryOpenMode(tryOpen)
    , m_worker(qn::ui::PostTo(this))
{
    setWindowTitle("Search object");
    // A window of files and thumbnails that may take the whole screen.
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // The controls must exist before the connects below, which use the m_grid, m_tree and
    // m_fileList pointers that CreateControls fills in.
    CreateControls();
    m_refreshTimer.setInterval(kRefreshMs);
    m_statusTimer.setInterval(kStatusMs);
    // Both timers go through OnTimer with the same ids as the header's constants, so one handler
    // tells the results refresh from the status line.
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { OnTimer(kTimerRefresh); });
    connect(&m_statusTimer, &QTimer::timeout, this, [this] { OnTimer(kTimerStatus); });
    connect(m_grid, &CIconsListCtrlWidget::CurrentChanged, this, &CIconDialog::OnGridClicked);
    connect(m_grid, &CIconsListCtrlWidget::DoubleClicked, this, &CIconDialog::OnGridDoubleClicked);
    connect(m_tree, &CMFCShellTreeCtrlEx::FolderSelected, this, &CIconDialog::OnFolderSelected);
    // The slot passes a row index rather than the item; a null current item, as after the list is
    // cleared, is ignored.
    connect(m_fileList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            OnFileListItemChanged(m_fileList->indexOfTopLevelItem(item));
    });
}

CIconDialog::~CIconDialog()
{
    // The worker is stopped here too, for a window that is destroyed without going through done().
    m_worker.Stop();
}

std::string CIconDialog::Text(const char* key, const char* english) const
{
    return g_languageManager.GetText(kTextSection, key, english);
}

bool CIconDialog::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    SetUpFileList();
    qn::ui::TranslateDialog(g_languageManager, kTextSection, this);

    // Four open actions: open or add, every image or the chosen one.
    m_nOpenAction = ReadProfileInt(kSection, "Open action", 0, 0, 3);
    SetToggle(m_btnSubfolders, ReadProfileFlag(kSection, "Subfolders", true));
    // Set to the opposite and flipped once, so that the marks and the grid's options agree.
    SetToggle(m_btnFileNames, !ReadProfileFlag(kSection, "Show filenames", false));
    SetToggle(m_btnFormats, !ReadProfileFlag(kSection, "Show formats", false));
    OnShowFileNames();
    OnShowFormats();
    m_grid->RemoveAll();

    // With no folder given, the process's current directory is used. The trailing '/' lets a root
    // be compared and joined with file names as a plain string.
    if (m_strWorkingFolder.empty())
        m_strWorkingFolder = qn::ui::FromQt(QDir::currentPath());
    if (m_strWorkingFolder.back() != '/')
        m_strWorkingFolder += '/';
    // m_strStartRoot keeps the opening folder so that OnCancel can put it back after scans have
    // moved the working folder.
    m_strStartRoot = m_strWorkingFolder;
    m_strRoot = m_strWorkingFolder;

    LoadChoices();

    BuildFoldersMenu();
    for (CButtonST* b : findChildren<CButtonST*>())
        b->SetDefaultFaceColors(false);
    // The images filter gets mark-all, unmark-all and invert buttons, but stays disabled until a
    // scan finishes and BuildImagesFilter has filled it.
    m_imagesFilter->SetMarkButtons(true, g_languageManager.LookupText("Msg", "markall", ""),
        g_languageManager.LookupText("Msg", "unmarkall", ""),
        g_languageManager.LookupText("Msg", "invert", ""));
    m_imagesFilter->setEnabled(false);

    // Anchoring happens before the splitter is given its panes, so that the tree and file list
    // start from their layout rectangles.
    qn::ui::AnchorLayoutControls(*this, Layout());
    m_splitter->AddPane(m_tree, CSplitterCtrl::kPaneAbove);
    m_splitter->AddPane(m_fileList, CSplitterCtrl::kPaneBelow);

    SetUpOpenActions();

    EnablePlacementSave(kSection, "Windows position", true);
    m_splitter->EnablePositionSave(kSection, "Tree horz splitter pos");
    m_fileList->SetColumnWidthsKey(kSection, "Files column widths");

    // A file to scan puts its folder in the tree: the folder shown is the one searched.
    const std::filesystem::path chosen(m_strChosenPath);
    if (!m_strChosenPath.empty())
        m_strWorkingFolder = m_strRoot = chosen.parent_path().string() + "/";
    // While m_firstSelection is still true, a FolderSelected for this same folder starts no scan,
    // so the only first scan is the one below. Example: a chosen "/a/b/x.ico" sets the root to
    // "/a/b/" and scans just "x.ico".
    m_tree->SelectPath(m_strRoot);
    m_firstSelection = false;
    StartScan(m_strChosenPath.empty() ? std::string() : chosen.filename().string());
    raise();
    return true;
}

void CIconDialog::SetUpFileList()
{
    // The columns are the file name, its image count and its folder. FileOfRow and the summary
    // rows use column 0, and OnTimer writes counts into column 1.
    m_fileList->InsertColumn(0, "File", 160);
    m_fileList->InsertColumn(1, "Cnt", 50);
    m_fileList->InsertColumn(2, "Path", 700);
    m_fileList->setAllColumnsShowFocus(true);
    // The count column shows no tooltip, while the name and path columns show their full text,
    // which may be cut off.
    m_fileList->SetToolTipCallback([this](int row, int column) {
        return column == 1 ? std::string() : m_fileList->GetItemText(row, column);
    });
}

void CIconDialog::LoadChoices()
{
    // A size choice with no key shows its literal text, whereas every color choice is looked up by
    // key.
    for (const SSearchChoice& c : kSearchSizeChoices)
        m_sizes->AddChoice(c.key ? Text(c.key, c.text) : c.text, false);
    for (const SSearchChoice& c : kSearchColorChoices)
        m_colors->AddChoice(Text(c.key, c.text), false);
    m_strMasks = ReadProfileText(kSection, "Masks", kDefaultMasks);
    // Bits of what to look for; bits above them mean nothing.
    m_nQueryMask
        = static_cast<uint32_t>(ReadProfileInt(kSection, "Query mask", static_cast<int>(kSearchEverything),
              std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
        & kSearchEverything;
    LoadControls();
}

void CIconDialog::SetUpOpenActions()
{
    // Try-open mode replaces the four open actions with two and always starts on the first. The
    // clamp keeps a saved index within the items present.
    if (m_bTryOpenMode) {
        m_openAction->clear();
        m_openAction->addItem(qn::ui::ToQt(Text("try_open", "try to open icon")));
        m_openAction->addItem(
            qn::ui::ToQt(Text("try_open_only_selected", "try to open only selected format")));
        m_nOpenAction = 0;
    }
    m_openAction->setCurrentIndex(std::clamp(m_nOpenAction, 0, m_openAction->count() - 1));
}

void CIconDialog::SetToggle(CButtonST* button, bool on)
{
    // The check state and the switch icon are always set together, so the button never shows one
    // state while reporting the other.
    button->SetCheck(on);
    button->SetIcon(on ? qn::ui::kIconSwitchOn : qn::ui::kIconSwitchOff);
}

void CIconDialog::OnShowFileNames()
{
    // Flips the toggle, then passes kShowFileNames as the first SetOptions argument when it is now
    // checked and as the second when it is not, and repaints the grid.
    SetToggle(m_btnFileNames, !m_btnFileNames->GetCheck());
    m_btnFileNames->GetCheck() ? m_grid->SetOptions(CIconsListCtrl::kShowFileNames, 0)
                               : m_grid->SetOptions(0, CIconsListCtrl::kShowFileNames);
    m_grid->viewport()->update();
}

void CIconDialog::OnShowFormats()
{
    // Same flip-then-apply sequence as OnShowFileNames, for the kShowFormats option.
    SetToggle(m_btnFormats, !m_btnFormats->GetCheck());
    m_btnFormats->GetCheck() ? m_grid->SetOptions(CIconsListCtrl::kShowFormats, 0)
                             : m_grid->SetOptions(0, CIconsListCtrl::kShowFormats);
    m_grid->viewport()->update();
}

void CIconDialog::LoadControls()
{
    const QString masks = qn::ui::ToQt(m_strMasks);
    int found = -1;
    // The saved masks pick the first list entry that starts with them, ignoring case. If none
    // matches, the text is put in the editable field as typed.
    for (int i = 0; i < m_masks->count() && found < 0; ++i)
        if (m_masks->itemText(i).startsWith(masks, Qt::CaseInsensitive))
            found = i;
    if (found >= 0)
        m_masks->setCurrentIndex(found);
    else
        m_masks->setEditText(masks);
    // A mask list wider than the box shows its start.
    if (QLineEdit* edit = m_masks->lineEdit())
        edit->setCursorPosition(0);
    // The type is set only once the combo holds all of kSearchTypes, and the checks only once
    // LoadChoices has added the size choices, since indices map to the choice arrays.
    if (m_type->count() >= static_cast<int>(std::size(kSearchTypes)))
        m_type->setCurrentIndex(SearchTypeSelection(m_nQueryMask));
    if (m_sizes->GetChoiceCount() > 0) {
        SetChecks(*m_sizes, kSearchSizeChoices, m_nQueryMask);
        SetChecks(*m_colors, kSearchColorChoices, m_nQueryMask);
    }
    m_openAction->setCurrentIndex(std::clamp(m_nOpenAction, 0, m_openAction->count() - 1));
}

void CIconDialog::ReadControls()
{
    m_strMasks = qn::ui::FromQt(m_masks->currentText());
    // Builds the query mask from the type index and the size and color checks, passing the
    // previous mask as well.
    m_nQueryMask = SearchQueryMask(m_type->currentIndex(), Checks(*m_sizes, std::size(kSearchSizeChoices)),
        Checks(*m_colors, std::size(kSearchColorChoices)), m_nQueryMask);
    // A combo with no current item reports -1, which is stored as 0.
    m_nOpenAction = std::max(0, m_openAction->currentIndex());
}

void CIconDialog::OnCommand(int id)
{
    switch (id) {
    case kIdScan:
        // The same command both starts and stops a scan, depending on whether one is running or
        // pending.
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
        // After the splitter moves, the controls are re-anchored and the window's minimum size
        // grows by the splitter's offset, so the panes cannot be squeezed below it.
        ReanchorAllControls();
        SetMinSizeExtra(SIZE { 0, m_splitter->Offset() });
        break;
    case kIdImagesFilter:
        OnImagesFilter();
        break;
    case qn::ui::kIdHelpCommand:
        // Help opens only when the main window is a CToolDlg; otherwise the command does nothing.
        if (auto* main = dynamic_cast<CToolDlg*>(g_pMainDlg ? g_pMainDlg->MainWindow() : nullptr))
            main->ShowHelp("searchicon.html");
        break;
    default:
        CResizableDialog::OnCommand(id);
        break;
    }
}

void CIconDialog::OnGridClicked()
{
    const int cur = m_grid->GetCurSel();
    if (m_grid->GetItemCount() == 0 || cur < 0)
        return;
    CIconInfo* item = m_grid->Items()[static_cast<size_t>(cur)];
    // An item with zero width or height is not taken as a choice, and the previous choice and info
    // stay.
    if (item->m_nWidth == 0 || item->m_nHeight == 0)
        return;
    m_info->setText(qn::ui::ToQt(IconInfoText(*item)));
    m_strChosenPath = item->m_strFolder + item->m_strFileName;
    m_nChosenKey = ObjectKey(*item);
    m_pChosenItem = item;
    m_name->setText(qn::ui::ToQt(item->m_strFileName));
    m_path->setText(qn::ui::ToQt(item->m_strFolder));
    // Scrolls the file list to the chosen file's row, starting after the summary rows, which stand
    // for no file.
    for (int row = kSummaryRows; row < m_fileList->GetItemCount(); ++row)
        if (FileOfRow(row) == m_strChosenPath) {
            m_fileList->EnsureVisible(row);
            break;
        }
}

void CIconDialog::OnGridDoubleClicked()
{
    // A double click accepts only when an item is selected, which is the same test OnOK makes.
    if (m_grid->GetCurSel() >= 0)
        OnOK();
}

void CIconDialog::OnFileListItemChanged(int row)
{
    // Summary rows and out-of-range rows give an empty path and change nothing.
    const std::string path = FileOfRow(row);
    if (path.empty())
        return;
    const auto& items = m_grid->Items();
    // Finds the grid item by full path. If the images filter hides that file, the selection stays
    // where it was and OnGridClicked shows the current item.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->m_strFolder + items[i]->m_strFileName == path) {
            m_grid->SetCurSel(static_cast<int>(i));
            break;
        }
    OnGridClicked();
    m_grid->setFocus();
}

std::string CIconDialog::FileOfRow(int row) const
{
    // A row's item data is an index into m_results.Rows(). Summary rows store -1, so both the row
    // test and the index test reject them.
    const long long index = m_fileList->GetItemData(row);
    const auto& rows = m_results.Rows();
    return row >= kSummaryRows && index >= 0 && index < static_cast<long long>(rows.size())
        ? rows[static_cast<size_t>(index)].fullPath
        : std::string();
}

void CIconDialog::OnFolderSelected(const std::string& path)
{
    if (path.empty())
        return;
    // Example: "/a/b" becomes "/a/b/", matching the form of m_strWorkingFolder.
    m_strRoot = path.back() == '/' ? path : path + '/';
    // Only the tree's first selection of the folder the window opened on is skipped, because
    // OnInitDialog scans that folder itself.
    if (!(m_firstSelection && m_strWorkingFolder == m_strRoot))
        StartScan("");
    m_firstSelection = false;
}

void CIconDialog::BuildFoldersMenu()
{
    // The menu is rebuilt from the history each time, so its command ids always match the current
    // history order.
    m_foldersMenu = std::make_unique<QMenu>();
    const int count = m_pFolderHistory ? m_pFolderHistory->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        QAction* action = m_foldersMenu->addAction(qn::ui::ToQt(ShortenPath(m_pFolderHistory->GetAt(i))));
        qn::ui::SetCommandId(action, kFolderCommandBase + i);
    }
    // An empty or missing history gets one disabled placeholder entry, so the menu never opens
    // empty.
    if (count == 0) {
        QAction* none = m_foldersMenu->addAction(qn::ui::ToQt(Text("no_folders", "-- no folders --")));
        none->setEnabled(false);
    }
    m_btnHistory->SetMenu(m_foldersMenu.get(), 0, false);
}

void CIconDialog::OnFoldersHistory()
{
    // A pick already made from the button's own dropdown is taken and cleared; only when there is
    // none is the menu tracked here.
    unsigned command = m_btnHistory->m_nMenuResult;
    m_btnHistory->m_nMenuResult = 0;
    if (command == 0)
        command = m_btnHistory->TrackMenu(m_foldersMenu.get(), this);
    if (command < kFolderCommandBase || !m_pFolderHistory)
        return;
    const std::string folder = m_pFolderHistory->GetAt(static_cast<int>(command) - kFolderCommandBase);
    if (folder.empty())
        return;
    // The picked folder is added to the history again and the menu is rebuilt to match. Selecting
    // it in the tree then starts the scan through FolderSelected.
    m_pFolderHistory->Add(folder);
    BuildFoldersMenu();
    m_tree->setUpdatesEnabled(false);
    m_tree->SelectPath(folder);
    m_tree->setUpdatesEnabled(true);
}

namespace {

bool IsEnter(const QEvent& event)
{
    if (event.type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent&>(event).key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// Enter starts a scan wherever the focus is but on the grid (there it chooses), with the masks
// as typed; the window takes it before a button clicks itself on it or a field keeps it.
void CIconDialog::keyPressEvent(QKeyEvent* event)
{
    QWidget* focus = focusWidget();
    // isAncestorOf also covers focus on the grid's child widgets, such as its viewport.
    if (IsEnter(*event) && focus != m_grid && !m_grid->isAncestorOf(focus)) {
        StartScan("");
        return;
    }
    CResizableDialog::keyPressEvent(event);
}

void CIconDialog::OnOK()
{
    if (m_grid->GetCurSel() < 0)
        return;
    // Controls are read before accepting, so GetChosenIcons and GetOpenAction see the action shown
    // on screen.
    ReadControls();
    accept();
}

void CIconDialog::OnCancel()
{
    // Puts the opening folder back, undoing the moves each scan made through PrepareScan.
    m_strWorkingFolder = m_strStartRoot;
    reject();
}

void CIconDialog::done(int result)
{
    // Settings are saved and the worker stopped before the base class ends the dialog, whatever
    // closed it.
    OnDestroy();
    CResizableDialog::done(result);
}

void CIconDialog::OnDestroy()
{
    // The flag makes a second call a no-op. PrepareScan, OnWorkerEnded and OnScanFinished also
    // check it, so nothing restarts once the window closes.
    if (m_destroyed)
        return;
    // The worker is stopped and joined before anything else goes; results it had handed over
    // but the views had not taken yet stay with the search and count for the choice.
    m_refreshTimer.stop();
    m_statusTimer.stop();
    m_worker.Stop();
    m_destroyed = true;
    // Controls are read once more so the saved masks, mask and action are the ones on screen.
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
    // After a choice, the working folder becomes the chosen file's folder; with no chosen item it
    // stays.
    m_strWorkingFolder = m_pChosenItem ? m_pChosenItem->m_strFolder : m_strWorkingFolder;
    // Actions 2 and 3 are the "only selected format" ones, and in try-open mode that is the second
    // entry, 1.
    const bool selectedOnly
        = m_nOpenAction == 2 || m_nOpenAction == 3 || (m_bTryOpenMode && m_nOpenAction == 1);
    return m_results.ChosenIcons(m_pChosenItem, selectedOnly);
}

int CIconDialog::GetOpenAction() const
{
    // The "only selected" actions reduce to their base action: 2 replaces like 0 and 3 adds like
    // 1. Example: 3 gives 1.
    return m_nOpenAction == 2 ? 0 : m_nOpenAction == 3 ? 1 : m_nOpenAction;
}
