#pragma once

#include "iconfiles/IconSearch.h"
#include "iconfiles/IconSearchResults.h"
#include "support/Worker.h"
#include "ui/ResizableDialog.h"

#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CButtonST;
class CChoiceWindowBtn;
class CHistoryList;
class CIconsListCtrlWidget;
class CListCtrlEx;
class CMFCShellTreeCtrlEx;
class CSplitterCtrl;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
namespace qn::ui {
struct SWindowLayout;
}

// The modal window in which the user finds icons and cursors on disk: a folder tree, masks,
// type, size and depth filters; a scan on a worker thread whose results reach a file list and
// a thumbnail grid twice a second; the choice of one image and of what to do with it.
class CIconDialog : public CResizableDialog
{
    Q_OBJECT

public:
    static constexpr int kIdSubfolders = 1104;
    static constexpr int kIdScan = 1007;
    static constexpr int kIdFoldersHistory = 1098;
    static constexpr int kIdTree = 1004;
    static constexpr int kIdSplitter = 1107;
    static constexpr int kIdFileList = 1105;
    static constexpr int kIdMasks = 1056;
    static constexpr int kIdType = 1112;
    static constexpr int kIdSize = 1108;
    static constexpr int kIdColors = 1111;
    static constexpr int kIdSeparator = 1110;
    static constexpr int kIdFileNames = 1109;
    static constexpr int kIdFormats = 1113;
    static constexpr int kIdImagesFilter = 1106;
    static constexpr int kIdGrid = 1047;
    static constexpr int kIdInfoLabel = 1059;
    static constexpr int kIdInfo = 1039;
    static constexpr int kIdNameLabel = 1060;
    static constexpr int kIdName = 1054;
    static constexpr int kIdPathLabel = 1058;
    static constexpr int kIdPath = 1055;
    static constexpr int kIdBottomLine = 1097;
    static constexpr int kIdStatus = 1212;
    static constexpr int kIdOpenActionLabel = 1096;
    static constexpr int kIdOpenAction = 1095;

    static constexpr int kTimerRefresh = 666; // results into the views, every 500 ms
    static constexpr int kRefreshMs = 500;
    static constexpr int kTimerStatus = 99; // the folder being scanned, every 50 ms
    static constexpr int kStatusMs = 50;

    static constexpr const char* kSection = "Open II dialog";
    static constexpr const char* kDefaultMasks
        = "*.ico,*.icl,*.exe,*.dll,*.mun,*.ocx,*.vbx,*.drv,*.cpl,*.cur,*.ani";

    // folders: the main window's folder history (read, and moved by a pick). tryOpen: a
    // library that is not an .icl file is open, so the chosen images replace document images.
    CIconDialog(QWidget* parent, CHistoryList* folders, bool tryOpen);
    ~CIconDialog() override;

    // On entry: a file to open (only it is scanned), or empty. The working folder is the
    // search's root; it is where the window opens and, after a choice, the chosen file's folder.
    std::string m_strChosenPath;
    std::string m_strWorkingFolder;

    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void OnOK() override;
    void OnCancel() override;
    void done(int result) override;

    // A scan of the root with the window's settings; a file name scans that one file alone.
    void StartScan(const std::string& fileName);
    // Asks the worker to stop and returns at once; the scan button stays disabled until the
    // worker has ended, and the next refresh tick ends the scan.
    void StopScan();
    bool IsScanning() const { return m_refreshTimer.isActive() || m_pendingScan.has_value(); }
    void OnTimer(int id);

    // What the worker runs for each scan (RunIconSearchInBatches); a test wraps it to hold the
    // worker until it lets go. Each scan takes its own copy when it starts.
    using SearchJob = std::function<void(const SIconSearchQuery&, std::stop_token,
        const std::function<void(std::shared_ptr<SIconSearchBatch>)>&)>;
    SearchJob m_searchJob;

    // After OK: the chosen images (all of them: the document takes what it has room for;
    // valid while the window object lives) and
    // what to do with them: 0 replaces the document, 1 adds to it.
    std::vector<CIconInfo*> GetChosenIcons();
    int GetOpenAction() const;
    bool IsTryOpenMode() const { return m_bTryOpenMode; }

    void OnGridClicked();
    void OnGridDoubleClicked();
    void OnFileListItemChanged(int row);
    void OnImagesFilter();
    void OnFolderSelected(const std::string& path);
    void OnFoldersHistory();

    CIconsListCtrlWidget* Grid() const { return m_grid; }
    CListCtrlEx* FileList() const { return m_fileList; }
    CChoiceWindowBtn* ImagesFilter() const { return m_imagesFilter; }
    CMFCShellTreeCtrlEx* Tree() const { return m_tree; }
    uint32_t QueryMask() const { return m_nQueryMask; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    static constexpr const char* kTextSection = "Search";
    // The file list's first rows count the files, objects and images found.
    static constexpr int kSummaryRows = 3;

    static const qn::ui::SWindowLayout& Layout();
    void CreateControls();
    void SetUpFileList();
    void LoadChoices();
    void SetUpOpenActions();
    void ReadControls();
    void LoadControls();
    void PrepareScan();
    void ClearResults();
    void AddResultToViews(CIconInfo* result);
    void OnScanFinished();
    void OnWorkerEnded();
    void BuildImagesFilter();
    void BuildFoldersMenu();
    void SetToggle(CButtonST* button, bool on);
    void OnShowFileNames();
    void OnShowFormats();
    void OnDestroy();
    void TakeBatch(std::shared_ptr<SIconSearchBatch> batch);
    // The file a row of the file list stands for; empty for a summary row.
    std::string FileOfRow(int row) const;
    std::string Text(const char* key, const char* english) const;

    CHistoryList* m_pFolderHistory;
    std::string m_strLastFile;
    uint32_t m_nChosenKey = 0;
    CIconInfo* m_pChosenItem = nullptr;
    bool m_bTryOpenMode;
    bool m_firstSelection = true;
    bool m_destroyed = false;
    int m_nOpenAction = 0;
    std::string m_strMasks;
    std::string m_strRoot;
    std::string m_strStartRoot;
    uint32_t m_nQueryMask = kSearchEverything;
    std::vector<uint32_t> m_formatKeys;
    std::string m_pendingFolder;
    bool m_folderChanged = false;
    // Folders and files the scan passed over for their path's length: said when it ends.
    size_t m_passedOver = 0;
    bool m_workerEnded = false;
    // A scan asked for while the stopped worker still ends, with its file name.
    std::optional<std::string> m_pendingScan;

    CButtonST* m_btnSubfolders;
    CButtonST* m_btnScan;
    CButtonST* m_btnHistory;
    CMFCShellTreeCtrlEx* m_tree;
    CSplitterCtrl* m_splitter;
    CListCtrlEx* m_fileList;
    QComboBox* m_masks;
    QComboBox* m_type;
    CChoiceWindowBtn* m_sizes;
    CChoiceWindowBtn* m_colors;
    CButtonST* m_btnFileNames;
    CButtonST* m_btnFormats;
    CChoiceWindowBtn* m_imagesFilter;
    CIconsListCtrlWidget* m_grid;
    QLineEdit* m_info;
    QLineEdit* m_name;
    QLineEdit* m_path;
    QLabel* m_status;
    QComboBox* m_openAction;
    std::unique_ptr<QMenu> m_foldersMenu;
    QTimer m_refreshTimer;
    QTimer m_statusTimer;

    // Everything the scan's results reach lives above; the worker is joined before any of it goes.
    CIconSearchResults m_results;
    qn::support::CWorker<std::shared_ptr<SIconSearchBatch>> m_worker;
};
