#pragma once

// The library toolbar: new, open (with the recent libraries under its arrow),
// save, save as .icl, add icon and delete icon. What each does is the
// library session's; the toolbar turns clicks into its calls and shows which
// commands the library allows.

#include "ui/ToolDlg.h"

#include <string>

class CButtonST;
class CLibrarySession;
class QMenu;

class CLibraryTools : public CToolDlg
{
    Q_OBJECT

public:
    static constexpr int kIdOpen = 1067;
    static constexpr int kIdSave = 1068;
    static constexpr int kIdAdd = 1069;
    static constexpr int kIdDelete = 1070;
    static constexpr int kIdNew = 1136;
    static constexpr int kIdSaveAs = 1137;
    // The Open drop-down's own item, its default; recent library i is kFirstRecent + i.
    static constexpr unsigned kCmdOpenDialog = 32795;
    static constexpr unsigned kFirstRecent = 256;

    CLibraryTools(CLibrarySession& session, QWidget* parent);
    ~CLibraryTools() override;

    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void RefreshInterface() override;
    // Both recent lists anew: the drop-down here and the main menu's, through the session's host.
    void RefreshRecentLibraries();
    // Save, Save as, Add icon and Delete icon as the library allows them.
    void ShowLibraryState();
    QMenu* OpenMenu() const { return m_openMenu; }
    // Opens what the Open button's chosen command names: the dialog, or a recent library.
    void OnOpenLibrary();

private:
    CButtonST* Button(int id) const;

    CLibrarySession& m_session;
    QMenu* m_openMenu = nullptr;
};
