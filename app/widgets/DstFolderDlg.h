#pragma once

// The folder chooser of the plug-in installer: a folder box over the tree of folders; a folder
// picked in the tree fills the box, and OK answers the box as typed or picked.

#include "ui/ResizableDialog.h"

#include <string>

class CEditEx;
class CMFCShellTreeCtrlEx;

class CDstFolderDlg : public CResizableDialog
{
    Q_OBJECT

public:
    static constexpr int kIdFolder = 1004;
    static constexpr int kIdTree = 1055;

    // folder: the box's first text; subFolder: appended to every folder picked in the tree.
    CDstFolderDlg(QWidget* parent, std::string folder, std::string subFolder);
    bool OnInitDialog() override;
    void OnOK() override;
    void OnSelChangedTree(const std::string& path);

    CMFCShellTreeCtrlEx* Tree() const { return m_tree; }
    CEditEx* FolderBox() const { return m_folderBox; }

    // The chosen folder once the dialog ended with OK.
    std::string m_strFolder;
    std::string m_strSubFolder;

private:
    CEditEx* m_folderBox = nullptr;
    CMFCShellTreeCtrlEx* m_tree = nullptr;
};
