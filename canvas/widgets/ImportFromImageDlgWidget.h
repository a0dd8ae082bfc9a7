#pragma once

// The modal window "Import from image": the picture in its area view, the area,
// icon size, proportion and filter controls, the preview of the result and
// what the document is to do with it. Opened on a picture file it also browses
// folders: a folder tree, file masks and the list of pictures and executable
// bitmaps a scan finds, each shown when picked. Its state, the cut and the scan
// live in its cores (canvas/ImportFromImage.h, canvas/ImportScan.h); this window
// shows them and hands the user's changes in. Its controls and their layout are in
// ImportFromImageDlgLayout.cpp, the browse mode in ImportFromImageDlgBrowse.cpp.

#include "canvas/ImportFromImage.h"
#include "canvas/ImportScan.h"
#include "ui/ResizableDialog.h"

#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CButtonST;
class CEditEx;
class CListCtrlEx;
class CMFCShellTreeCtrlEx;
class CSplitterCtrl;
class CImageAreaSelectionWidget;
class CPreviewBitmap;
class CTranspStatic;
class QComboBox;
class QMenu;
namespace qn::ui {
struct SWindowLayout;
}

class CImportFromImageDlgWidget : public CResizableDialog
{
    Q_OBJECT

public:
    // What the window is opened with: a picture (a paste), or a picture file,
    // which opens the browse mode on its folder. workingFolder is the program's
    // working folder: the window moves it to the folder it shows or scans and
    // Cancel puts it back. libraryForeign: the library window shows icons of a
    // file that is no icon library, and the open action stays as the window
    // starts it.
    struct SSource
    {
        const CDib* picture = nullptr;
        std::string path;
        bool libraryForeign = false;
    };
    CImportFromImageDlgWidget(const SSource& source, std::string& workingFolder, QWidget* parent = nullptr);
    ~CImportFromImageDlgWidget() override;

    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void OnOK() override;
    void OnCancel() override;
    // Settings are stored however the window ends.
    void done(int result) override;

    // After OK: what the caller pastes, and how.
    const CPaintDib& Result() const { return m_core.Result(); }
    int GetOpenAction() const { return m_core.GetOpenAction(); }

    // The file of the picture shown, empty for a pasted one; a file's folder first
    // becomes the working folder.
    std::string GetImagePath();

    CImportFromImageDlg& Core() { return m_core; }
    CImageAreaSelectionWidget* AreaView() const { return m_areaView; }
    CListCtrlEx* FileList() const { return m_list; }
    // The cut, with the controls read before and written after.
    void UpdateResult();
    void ShowImageInfo(int bitDepth);

    // The browse mode's scan of the folder chosen in the tree.
    void StartScan();
    void StopScan();
    bool ScanRunning() const { return m_scan && m_scan->IsRunning(); }
    void OnScanFinished();
    void OnTimer(int id);
    void OnFolderSelected(const std::string& folder);
    void OnFileSelected(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The language file's section for the window's texts.
    static constexpr const char* kSection = "Import";

    static const qn::ui::SWindowLayout& Layout();
    QWidget* MakeControl(int id);
    void CreateControls();
    void CreateMenus();
    void ExchangeFromControls();
    void ExchangeToControls();
    // Hands the number fields to the core, runs change on it and shows what it decided on
    // the controls, the area view (unless the area cannot have moved) and the preview.
    enum class EArea { MayMove, Stays };
    void ApplyToCore(const std::function<void()>& change, EArea area = EArea::MayMove);
    void OnOpenActionChanged();
    void OnSetSizeButton();
    void OnFilterButton();
    void ShowFilterText();
    void ShowToggle(CButtonST* button, bool on);
    void OnArrow(int edit, int delta);
    void PrepareBrowseControls();
    void MakeRoomForBrowseColumn();
    void SetUpBrowseMode();
    void AddFoundFile(const SFoundFile& file);
    void ShowPicture(const CDib& picture, int bitDepth, const std::string& path);
    // A picked file that gives no picture: the view stays empty, the name box names the file
    // and the info box says "error"; the message says why.
    void ShowPickFailed(const std::string& path);
    void TellPickFailed(const std::string& path, const IoResult& why);
    // A picture read only in part is shown with what was read, and the user is told.
    void TellPickReadInPart(const std::string& path, const IoResult& why);
    void ClearAfterFailedPick(const std::string& path);

    SSource m_source;
    std::string& m_workingFolder;
    std::string m_savedFolder;
    std::string m_picturePath;
    int m_bitDepth = 0;
    CImportFromImageDlg m_core;
    bool m_destroyed = false;

    CImageAreaSelectionWidget* m_areaView = nullptr;
    CEditEx* m_edits[6] {};
    CButtonST* m_equal = nullptr;
    CButtonST* m_setSize = nullptr;
    CButtonST* m_keepProportion = nullptr;
    CButtonST* m_filter = nullptr;
    CPreviewBitmap* m_preview = nullptr;
    CEditEx* m_info = nullptr;
    CEditEx* m_name = nullptr;
    QComboBox* m_openAction = nullptr;
    std::unique_ptr<QMenu> m_sizeMenu;
    std::unique_ptr<QMenu> m_filterMenu;

    // The browse mode.
    QComboBox* m_masks = nullptr;
    CButtonST* m_subfolders = nullptr;
    CButtonST* m_scanButton = nullptr;
    CMFCShellTreeCtrlEx* m_tree = nullptr;
    CSplitterCtrl* m_splitter = nullptr;
    CListCtrlEx* m_list = nullptr;
    CTranspStatic* m_scanMessage = nullptr;
    // The folder chosen in the tree, and the root of the last scan (the Path column is relative to it).
    std::string m_importFolder;
    std::string m_scanRoot;
    int m_loadedRow = -1;
    // Each row's file as found: its shown texts need not spell it (a name that is not UTF-8,
    // a line break in a name).
    std::vector<std::string> m_rowPaths;
    // How many folders and files passed over for their path's length the user was told of.
    size_t m_passedOverTold = 0;
    QTimer m_scanTimer;
    // Last: its thread is joined before the window's other members go.
    std::unique_ptr<CImportScan> m_scan;
};
