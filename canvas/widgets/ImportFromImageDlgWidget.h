#pragma once

// The modal window "Import from image": the picture in its area view, the area,
// icon size, proportion and filter controls, the preview of the result and
// what the document is to do with it. Its state and the cut live in its core
// (canvas/ImportFromImage.h); this window shows them and hands the user's
// changes in.

#include "canvas/ImportFromImage.h"
#include "ui/ResizableDialog.h"

#include <memory>
#include <string>

class CButtonST;
class CEditEx;
class CImageAreaSelectionWidget;
class CPreviewBitmap;
class CTranspStatic;
class QComboBox;
class QMenu;

class CImportFromImageDlgWidget : public CResizableDialog
{
    Q_OBJECT

public:
    // What the window is opened with: a picture (a paste), or a picture file.
    // workingFolder is the program's working folder: the window moves it to
    // the folder of a file it shows and Cancel puts it back. libraryForeign:
    // the library window shows icons of a file that is no icon library, so the
    // result can only go into the selection.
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

    CImportFromImageDlg& Core() { return m_core; }
    CImageAreaSelectionWidget* AreaView() const { return m_areaView; }
    // The cut, with the controls read before and written after.
    void UpdateResult();
    void ShowImageInfo(int bitDepth);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateControls();
    void ExchangeFromControls();
    void ExchangeToControls();
    void OnOpenActionChanged();
    void OnSetSizeButton();
    void OnFilterButton();
    void ShowFilterText();
    void ShowToggle(CButtonST* button, bool on);
    void OnArrow(int edit, int delta);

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
};
